; Stacker bank 0: builds the title and play screens (rendering off, called through far_call).
.include "octo.inc"
.export draw_title, draw_play
.import hs_scores

.segment "BANK0"

; Direct writes of rows: each entry is the name-table address and a zero-terminated string.
.proc draw_strings
  ldy #0
@entry:
  lda (ptr1),y
  beq @done
  sta PPUADDR
  iny
  lda (ptr1),y
  sta PPUADDR
  iny
@char:
  lda (ptr1),y
  iny
  bne :+
  inc ptr1+1
: cmp #0
  beq @entry
  sta PPUDATA
  jmp @char
@done:
  rts
.endproc

.macro at col, row, text
  .byte >NT_ADDR(0, col, row), <NT_ADDR(0, col, row)
  .byte text, 0
.endmacro

.proc draw_title
  jsr vram_clear_nt
  lda #<title_rows
  sta ptr1
  lda #>title_rows
  sta ptr1+1
  bit PPUSTATUS
  jsr draw_strings
  ; logo rows 3-9 in palette 3, the rest in palette 1
  ppu_addr $23C0
  lda #$FF
  ldx #16
: sta PPUDATA
  dex
  bne :-
  lda #$55
  ldx #48
: sta PPUDATA
  dex
  bne :-
  rts
.endproc

title_rows:
  at 1, 3,  " aaa aaa  a   aa a  a aaa aa "
  at 1, 4,  " a    a  a a a   a a  a   a a"
  at 1, 5,  " aaa  a  aaa a   aa   aa  aa "
  at 1, 6,  "   a  a  a a a   a a  a   a a"
  at 1, 7,  " aaa  a  a a  aa a  a aaa a a"
  at 9, 10, "BEST SCORES"
  at 5, 22, "LEFT RIGHT  A B  DOWN UP"
  at 5, 23, "MOVE       TURN  DROP"
  at 9, 27, "OCTOPAD  2026"
  .byte 0

.proc draw_play
  jsr vram_clear_nt
  ; the well: floor tiles inside walls
  ldx #4
@row:
  txa
  pha
  jsr set_row
  lda #2
  sta PPUDATA
  ldy #10
  lda #1
  cpx #25
  bne :+
  lda #2
: sta PPUDATA
  dey
  bne :-
  lda #2
  sta PPUDATA
  pla
  tax
  inx
  cpx #26
  bne @row
  lda #<play_rows
  sta ptr1
  lda #>play_rows
  sta ptr1+1
  bit PPUSTATUS
  jsr draw_strings
  ; the best score under "BEST"
  ppu_addr NT_ADDR(0, 23, 16)
  ldx #0
: lda hs_scores,x
  ora #'0'
  sta PPUDATA
  inx
  cpx #6
  bne :-
  ; attributes: panels palette 1, the well palette 0
  ppu_addr $23C0
  ldy #8
@attr:
  ldx #0
: lda attr_row,x
  sta PPUDATA
  inx
  cpx #8
  bne :-
  dey
  bne @attr
  rts
; X = row: PPU address of column 10 of that row.
set_row:
  lda #0
  sta tmp0
  txa
  asl a
  asl a
  asl a
  asl a
  rol tmp0
  asl a
  rol tmp0
  clc
  adc #10
  tay
  lda tmp0
  adc #$20
  bit PPUSTATUS
  sta PPUADDR
  sty PPUADDR
  rts
.endproc
attr_row: .byte $55, $55, $11, $00, $00, $44, $55, $55

play_rows:
  at 2, 6,  "SCORE"
  at 2, 11, "LINES"
  at 2, 15, "LEVEL"
  at 24, 6, "NEXT"
  at 23, 15, "BEST"
  .byte 0
