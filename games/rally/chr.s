; Rally pattern ROM: background table ($0000: font and court pieces) and sprite table
; ($1000: ball and paddles), all drawn here.
.include "octo.inc"

; One tile of a ring of radius 20 around (27.5, 28) in a 48 x 48 pixel block, colour 1, with
; the net's dash where the tile sits on the net column.
.macro circle_tile tx, ty
  .repeat 2, plane
    .repeat 8, py
      .scope
        v .set 0
        .repeat 8, px
          dx .set (tx) * 16 + px * 2 - 55      ; doubled: (x - 27.5) * 2
          dy .set ((ty) * 8 + py - 28) * 2
          d2 .set dx * dx + dy * dy            ; 4 * distance squared
          .if plane = 0 && d2 >= 4 * 19 * 19 && d2 <= 4 * 21 * 21
            v .set v | ($80 >> px)
          .endif
          .if (tx) = 3 && (px = 3 || px = 4) && py < 4
            .if plane = 0 || py = 1 || py = 2
              v .set v | ($80 >> px)
            .endif
          .endif
        .endrepeat
        .byte v
      .endscope
    .endrepeat
  .endrepeat
.endmacro

.segment "CHR"
bg:
  tile_solid 0                                  ; $00 blank
  .res $20 * 16 - (* - bg), 0
  .include "font.inc"                           ; $20-$5F
  tile_solid 0                                  ; $60
  ; $61 'a': raised block of the title letters
  tile "33333332", "31111112", "31111112", "31111112", "31111112", "31111112", "31111112", "22222222"
  ; $62 'b': wall brick
  tile "33333333", "11113111", "11113111", "22222222", "31111111", "31111111", "31111111", "22222222"
  ; $63 'c': net dash
  tile "...11...", "...33...", "...33...", "...11...", "........", "........", "........", "........"
  ; $64 'd': court edge line
  tile "........", "........", "........", "........", "........", "........", "11111111", "11111111"
  ; $65 'e': checker tile for the win banner
  tile "3333....", "3333....", "3333....", "3333....", "....3333", "....3333", "....3333", "....3333"
  .res $70 * 16 - (* - bg), 0
  ; $70-$93: the centre circle, 6 x 6 tiles over columns 12-17 and rows 12-17 (the net runs
  ; through column 15 at pixels 3-4)
.repeat 6, ty
  .repeat 6, tx
    circle_tile tx, ty
  .endrepeat
.endrepeat
  .res $1000 - (* - bg), 0

spr:
  ; $00 ball
  tile "..1111..", ".133331.", "13333321", "13333321", "13333221", "13332221", ".122221.", "..1111.."
  ; $01 paddle top, $02 middle, $03 bottom
  tile "..1111..", ".133331.", "13333321", "13332221", "13322221", "13322221", "13322221", "13322221"
  tile "13322221", "13322221", "13322221", "13322221", "13322221", "13322221", "13322221", "13322221"
  tile "13322221", "13322221", "13322221", "13322221", "13222221", "12222221", ".122221.", "..1111.."
  ; $04 spark
  tile "...3....", "...3....", ".3.1.3..", "..111...", "3311133.", "..111...", ".3.1.3..", "...3...."
  .res $2000 - (* - bg), 0
