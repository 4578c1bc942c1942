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
  ; logo rows in palette 3
  ppu_addr $23C8
  lda #$FF
  ldx #16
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
  at 1, 8,  " aa  a  a a aaa  aa  a a a  a"
  at 1, 9,  "a   a a a a a    a a a a aa a"
  at 1, 10, "a   aaa a a aa   aa  a a a aa"
  at 1, 11, "a   a a a a a    a a a a a  a"
  at 1, 12, " aa a a  a  aaa  a a  a  a  a"
  at 6, 16, "RUN, JUMP THE PITS AND"
  at 6, 17, "SPIKES, GRAB THE GEMS"
  at 3, 19, "A JUMPS, HOLD TO GO HIGHER"
  at 9, 24, "OCTOPAD  2026"
  .byte 0
