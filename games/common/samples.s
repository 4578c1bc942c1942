; Octopad game toolkit: DMC samples, generated at assembly time from our own wave shapes
; (1-bit delta: each set bit raises the output by 2, each clear bit lowers it). They live in
; the "DMC" segment, which each game's link map places at $C000 or above, 64-byte aligned.
.include "octo.inc"
.export dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len

; One cycle centred on the current level: h/2 bytes up, h bytes down, h - h/2 bytes up.
.macro dmc_cycle h, up
  .repeat (h) / 2
    .byte up
  .endrepeat
  .repeat h
    .byte <~(up)
  .endrepeat
  .repeat (h) - (h) / 2
    .byte up
  .endrepeat
.endmacro

.segment "DMC"
.align 64
; A kick drum: a falling pitch with a falling level (play at rate 8, about 9.4 kHz).
dmc_kick:
  dmc_cycle 3, $FF
  dmc_cycle 4, $FF
  dmc_cycle 5, $FF
  dmc_cycle 6, $FF
  dmc_cycle 7, $7F
  dmc_cycle 8, $7F
  dmc_cycle 9, $77
  dmc_cycle 10, $77
  dmc_cycle 11, $57
  dmc_cycle 12, $57
kick_end:
  .res (16 - ((kick_end - dmc_kick - 1) .mod 16)) .mod 16, $55
dmc_kick_len = * - dmc_kick

.align 64
; A snare: noise whose swing fades out (play at rate 15, about 33 kHz).
dmc_snare:
  lf .set $ACE1
  .repeat 257, n
    lf .set ((lf >> 1) ^ ((lf & 1) * $B400)) & $FFFF
    m .set $FF >> (n / 40)
    .byte (lf & m) | ($55 & ~m & $FF)
  .endrepeat
dmc_snare_len = * - dmc_snare
