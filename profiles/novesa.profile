# A plain VGA: no VESA BIOS at all (function 4F00h leaves its buffer as it was).
vesa none
oem retrovga emulated adapter
memory 8192
granularity 64
refresh 70
ems 4096
xms 16384

