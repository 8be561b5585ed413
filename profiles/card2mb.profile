# A 2 MB card of the era: VESA 2.0, one window with 64 KB granularity (no
# window B), a linear-buffer attribute (but not in its 4-bit planar modes
# 102h, 104h and 106h, which the library never selects), and a character
# cell 8 high in its 320x400 and 320x480 modes.
vesa 2.0
oem retrovga emulated adapter
memory 2048
granularity 64
windows single
linear yes
refresh 70
ems 4096
xms 16384

mode 100 640 400 8
mode 101 640 480 8
mode 102 800 600 4 linear=no
mode 103 800 600 8
mode 104 1024 768 4 linear=no
mode 105 1024 768 8
mode 106 1280 1024 4 linear=no
mode 107 1280 1024 8
mode 10D 320 200 15
mode 10E 320 200 16
mode 10F 320 200 32
mode 110 640 480 15
mode 111 640 480 16
mode 112 640 480 32
mode 113 800 600 15
mode 114 800 600 16
mode 115 800 600 32
mode 116 1024 768 15
mode 117 1024 768 16
# 320x200 in 256 colours as a VESA mode, and the other small resolutions.
mode 150 320 200 8
mode 151 320 240 8
mode 152 320 400 8 charheight=8
mode 153 320 480 8 charheight=8
mode 160 320 240 15
mode 161 320 400 15 charheight=8
mode 162 320 480 15 charheight=8
mode 165 640 400 15
mode 170 320 240 16
mode 171 320 400 16 charheight=8
mode 172 320 480 16 charheight=8
mode 175 640 400 16
mode 190 320 240 32
mode 191 320 400 32 charheight=8
mode 192 320 480 32 charheight=8
mode 207 1152 864 8
mode 209 1152 864 15
mode 20A 1152 864 16
mode 213 640 400 32
mode 222 848 480 8
mode 223 848 480 15
mode 224 848 480 16
mode 225 848 480 32
