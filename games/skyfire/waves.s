; Skyfire program page 0 ($8000): the wave script, three bytes per enemy: frames to wait
; before it, kind (0 drone, 1 diver, 2 gunship), column ($FF = anywhere).
.include "octo.inc"
.export waves, WAVE_COUNT

.segment "WAVES"
waves:
  .byte 40, 0, 60,   20, 0, 90,   20, 0, 120,  20, 0, 150
  .byte 60, 0, $FF,  30, 0, $FF,  30, 1, $FF,  50, 0, 40
  .byte 12, 0, 64,   12, 0, 88,   60, 2, 120,  40, 1, $FF
  .byte 30, 1, $FF,  40, 0, 180,  12, 0, 160,  12, 0, 140
  .byte 60, 2, 60,   10, 2, 180,  50, 1, $FF,  20, 1, $FF
  .byte 20, 1, $FF,  50, 0, $FF,  20, 0, $FF,  20, 0, $FF
  .byte 40, 2, $FF,  40, 1, $FF,  15, 1, $FF,  60, 0, 30
  .byte 10, 0, 60,   10, 0, 90,   10, 0, 120,  10, 0, 150
  .byte 10, 0, 180,  80, 2, 100,  20, 2, 140,  40, 1, $FF
WAVE_COUNT = (* - waves) / 3
