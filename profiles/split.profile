# Like default, but the card reads through window A and writes through window B
# (both at A000h): a program must move both to reach one bank.
vesa 2.0
oem retrovga emulated adapter
memory 8192
granularity 64
refresh 70
windows split
ems 4096
xms 16384

# The usual VESA modes.
mode 100 640 400 8
mode 101 640 480 8
mode 103 800 600 8
mode 105 1024 768 8
mode 107 1280 1024 8
mode 10D 320 200 15
mode 10E 320 200 16
mode 110 640 480 15
mode 111 640 480 16
mode 112 640 480 32
mode 113 800 600 15
mode 114 800 600 16
mode 115 800 600 32
mode 116 1024 768 15
mode 117 1024 768 16
mode 118 1024 768 32
mode 119 1280 1024 15
mode 11A 1280 1024 16
mode 11B 1280 1024 32
# 320x200 in 256 colours as a VESA mode, so programs can flip pages at 320x200.
mode 150 320 200 8
# The other resolutions the library's fixed-resolution procedures ask for.
mode 151 320 240 8
mode 152 320 240 15
mode 153 320 240 16
mode 154 320 240 32
mode 155 320 400 8
mode 156 320 400 15
mode 157 320 400 16
mode 158 320 400 32
mode 159 320 480 8
mode 15A 320 480 15
mode 15B 320 480 16
mode 15C 320 480 32
mode 15D 400 300 8
mode 15E 400 300 15
mode 15F 400 300 16
mode 160 400 300 32
mode 161 512 384 8
mode 162 512 384 15
mode 163 512 384 16
mode 164 512 384 32
mode 165 640 350 8
mode 166 640 350 15
mode 167 640 350 16
mode 168 640 350 32
mode 169 1152 864 8
mode 16A 1152 864 15
mode 16B 1152 864 16
mode 16C 1152 864 32
mode 16D 1600 1200 8
mode 16E 1600 1200 15
mode 16F 1600 1200 16
mode 170 1600 1200 32
