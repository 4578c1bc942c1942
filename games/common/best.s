; Octopad game toolkit: the game's best score in battery-backed cartridge RAM (segment SAVE at
; $6000), kept across power-offs with a signature and a check byte, so that a missing or
; damaged record starts afresh at 0.
.include "octo.inc"

.segment "SAVE"
best_sig:  .res 4        ; "BEST" once the record has been written
best:      .res 2        ; the best score, low byte first
best_chk:  .res 1        ; best_sum of the two bytes above

.segment "CODE"

; Power-on: keeps the stored best score when its record is whole, else starts it at 0.
.proc best_check
  ldx #3
@sig:
  lda best_sig,x
  cmp signature,x
  bne @fresh
  dex
  bpl @sig
  jsr best_sum
  cmp best_chk
  bne @fresh
  rts
@fresh:
  ldx #3
: lda signature,x
  sta best_sig,x
  dex
  bpl :-
  lda #0
  sta best
  sta best+1
  jmp best_seal
signature: .byte "BEST"
.endproc

; After a game: A = low, Y = high byte of its score, which becomes the best score when it is at
; least as high (carry set then). Keeps X and Y.
.proc best_update
  cmp best
  pha
  tya
  sbc best+1
  pla
  bcc @keep
  sta best
  sty best+1
  jsr best_seal
  sec
@keep:
  rts
.endproc

; Stores the check byte of `best` after a change. Keeps X and Y.
.proc best_seal
  jsr best_sum
  sta best_chk
  rts
.endproc

; A = the check byte of `best` (every single-bit change alters it). Keeps X and Y.
.proc best_sum
  lda best
  eor #$A5
  eor best+1
  rts
.endproc
