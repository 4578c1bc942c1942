; Skyfire program page 2 (mapped at $8000 while the title is drawn): the title screen.
.include "octo.inc"
.feature string_escapes
.export draw_title

.segment "SCREENS"
; Rendering off: a starfield with the logo and the instructions in name table 0.
.proc draw_title
  ld_ptr0 title_rows
  ldy #0
@entry:
  jsr @next
  beq @done
  bit PPUSTATUS
  sta PPUADDR
  jsr @next
  sta PPUADDR
@char:
  jsr @next
  beq @entry
  sta PPUDATA
  jmp @char
@next:                   ; A = next byte of the list (flags from it)
  lda (ptr0),y
  inc ptr0
  bne :+
  inc ptr0+1
: cmp #0
  rts
@done:
  ; logo rows in palette 3
  ppu_addr $23C0
  ldx #0
: lda title_attr,x
  sta PPUDATA
  inx
  cpx #64
  bne :-
  rts
.endproc

.macro at col, row, text
  .byte >NT_ADDR(0, col, row), <NT_ADDR(0, col, row)
  .byte text, 0
.endmacro

title_rows:
  at 3, 2,  "\x81        \x83           \x82        "
  at 2, 5,  " aa a a a a aaa aaa aa  aaa"
  at 2, 6,  "a   a a a a a    a  a a a  "
  at 2, 7,  " a  aa   a  aa   a  aa  aa "
  at 2, 8,  "  a a a  a  a    a  a a a  "
  at 2, 9,  "aa  a a  a  a   aaa a a aaa"
  at 5, 14, "\x83   SHOOT THE DRONES"
  at 5, 16, "    AND THE GUNSHIPS"
  at 5, 18, "    D-PAD MOVES   A FIRES"
  at 9, 24, "OCTOPAD  2026"
  at 20, 26, "\x81"
  at 2, 21, "\x82"
  .byte 0
title_attr:
  .res 8, $00
  .res 8, $FF
  .res 48, $00
