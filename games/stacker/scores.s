; Stacker bank 1: the table of the five best scores in battery-backed RAM ($6000): checked at
; power-on, updated after a game, drawn on the title screen.
.include "octo.inc"
.import score, hs_scores, hs_sig, hs_sum
.importzp new_rank
.export hs_check, hs_insert, hs_draw

.segment "BANK1"

; Starts a fresh table when the stored one is missing or damaged.
.proc hs_check
  ldx #3
@sig:
  lda hs_sig,x
  cmp signature,x
  bne @fresh
  dex
  bpl @sig
  jsr checksum
  cmp hs_sum
  bne @fresh
  rts
@fresh:
  ldx #29
: lda defaults,x
  sta hs_scores,x
  dex
  bpl :-
  ldx #3
: lda signature,x
  sta hs_sig,x
  dex
  bpl :-
  jsr checksum
  sta hs_sum
  rts
.endproc
signature: .byte "OCTO"
defaults:  .byte 0,1,0,0,0,0, 0,0,5,0,0,0, 0,0,2,5,0,0, 0,0,1,0,0,0, 0,0,0,5,0,0

.proc checksum
  lda #$5A
  ldx #29
  clc
: adc hs_scores,x
  dex
  bpl :-
  rts
.endproc

; Puts `score` into the table if it beats an entry; new_rank = its place 0-4 or $FF.
.proc hs_insert
  lda #$FF
  sta new_rank
  ldy #0                 ; entry
@entry:
  tya
  asl a
  sta tmp0
  asl a
  adc tmp0
  tax                    ; entry * 6
  ldy #0
@digit:
  lda score,y
  cmp hs_scores,x
  bcc @next              ; lower: try the next entry
  bne @found             ; higher: it goes here
  inx
  iny
  cpy #6
  bne @digit
  ; equal: the older score stays ahead
@next:
  lda tmp0
  lsr a
  tay
  iny
  cpy #5
  bne @entry
  rts
@found:
  lda tmp0
  lsr a
  sta new_rank
  ; move the entries below it down one place (the last one drops out)
  lda tmp0
  asl a
  adc tmp0
  sta tmp1               ; first byte of the new entry: rank * 6
  ldx #23
@move:
  cpx tmp1
  bcc @copied
  lda hs_scores,x
  sta hs_scores+6,x
  dex
  bpl @move
@copied:
  lda new_rank
  asl a
  sta tmp1
  asl a
  adc tmp1
  tax
  ldy #0
: lda score,y
  sta hs_scores,x
  inx
  iny
  cpy #6
  bne :-
  jsr checksum
  sta hs_sum
  rts
.endproc

; Rendering off: writes the five entries under "BEST SCORES".
.proc hs_draw
  ldy #0
@entry:
  tya
  pha
  ; row 13 + entry * 2, column 11
  asl a
  clc
  adc #12
  sta tmp0
  lda #0
  sta tmp1
  lda tmp0
  ldx #5
: asl a
  rol tmp1
  dex
  bne :-
  clc
  adc #11
  tax
  lda tmp1
  adc #$20
  bit PPUSTATUS
  sta PPUADDR
  stx PPUADDR
  pla
  pha
  clc
  adc #'1'
  sta PPUDATA
  lda #'.'
  sta PPUDATA
  lda #' '
  sta PPUDATA
  pla
  pha
  asl a
  sta tmp0
  asl a
  adc tmp0
  tax
  ldy #6
: lda hs_scores,x
  ora #'0'
  sta PPUDATA
  inx
  dey
  bne :-
  pla
  tay
  iny
  cpy #5
  bne @entry
  rts
.endproc
