; Cave Run bank 1: the title screen (drawn with rendering off while the bank is mapped).
.include "octo.inc"
.export draw_title

.segment "SCREENS"
.proc draw_title
  ldy #0
@entry:
  lda title_rows,y
  beq @floor
  bit PPUSTATUS
  sta PPUADDR
  iny
  lda title_rows,y
  sta PPUADDR
  iny
@char:
  lda title_rows,y
  iny
  cmp #0
  beq @entry
  sta PPUDATA
  jmp @char
@floor:
  ; a strip of cave floor along the bottom
  ppu_addr NT_ADDR(0, 0, 26)
  lda #$02
  ldx #32
: sta PPUDATA
  dex
  bne :-
  lda #$03
  ldx #96
: sta PPUDATA
  dex
  bne :-
  ppu_addr NT_ADDR(0, 0, 4)
  lda #$08
  ldx #32
: sta PPUDATA
  dex
  bne :-
  ldx #16
: lda #$07
  sta PPUDATA
  lda #$08
  sta PPUDATA
  dex
  bne :-
  ; logo rows 4-13 in palette 3 (rows 14 and 15 keep palette 0 for the text)
  ppu_addr $23C8
  lda #$FF
  ldx #16
: sta PPUDATA
  dex
  bne :-
  lda #$0F
  ldx #8
: sta PPUDATA
  dex
  bne :-
  rts
.endproc

.macro at col, row, text
  .byte >NT_ADDR(0, col, row), <NT_ADDR(0, col, row)
  .byte text, 0
.endmacro

title_rows:
  ; (from column 2: column 0 is hidden under the left edge, and the logo keeps a column's gap)
  at 2, 8,  " aa  a  a a aaa  aa  a a a  a"
  at 2, 9,  "a   a a a a a    a a a a aa a"
  at 2, 10, "a   aaa a a aa   aa  a a a aa"
  at 2, 11, "a   a a a a a    a a a a a  a"
  at 2, 12, " aa a a  a  aaa  a a  a  a  a"
  at 6, 15, "RUN, JUMP THE PITS AND"
  at 6, 17, "SPIKES, GRAB THE GEMS"
  at 3, 19, "A JUMPS, HOLD TO GO HIGHER"
  at 9, 24, "OCTOPAD  2026"
  .byte 0
