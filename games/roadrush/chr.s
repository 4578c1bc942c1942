; Road Rush pattern ROM: eight 8 KiB banks that differ only in the road's tiles, each drawn
; two pixels further down than in the bank before (the road's pictures are 16 lines tall, so
; the eight banks go round once per 16 pixels and the road looks right up to 8 pixels a
; frame); showing the banks in turn makes the road roll. Font, panel and sprites are the same
; in every bank.
.include "octo.inc"

; Emits pattern row n (0-15) of the sixteen rows given, for bit plane p.
.macro pick n, p, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15
  .if n = 0
    tile_row r0, p
  .elseif n = 1
    tile_row r1, p
  .elseif n = 2
    tile_row r2, p
  .elseif n = 3
    tile_row r3, p
  .elseif n = 4
    tile_row r4, p
  .elseif n = 5
    tile_row r5, p
  .elseif n = 6
    tile_row r6, p
  .elseif n = 7
    tile_row r7, p
  .elseif n = 8
    tile_row r8, p
  .elseif n = 9
    tile_row r9, p
  .elseif n = 10
    tile_row r10, p
  .elseif n = 11
    tile_row r11, p
  .elseif n = 12
    tile_row r12, p
  .elseif n = 13
    tile_row r13, p
  .elseif n = 14
    tile_row r14, p
  .else
    tile_row r15, p
  .endif
.endmacro

; One half (0 top, 1 bottom) of a 16-line picture moved down by 2 * phase lines (wrapping):
; name-table rows alternate top and bottom halves, so the road tiles seamlessly.
.macro rolling half, phase, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15
  .repeat 2, p
    .repeat 8, i
      pick ((i + 8 * (half) - 2 * (phase)) & 15), p, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15
    .endrepeat
  .endrepeat
.endmacro

; The road's pictures, 16 lines each.
.macro grass half, phase
  rolling half, phase, "11111111", "11121111", "11111111", "11111112", "11111111", "12111111", "11111111", "11111211", "11111111", "11111121", "11211111", "11111111", "11111111", "11112111", "11111111", "21111111"
.endmacro
.macro flowers half, phase
  rolling half, phase, "11111111", "11131111", "11323111", "11131111", "11111111", "11111113", "21111132", "11111113", "11111111", "11111111", "12111111", "11111111", "11113111", "11132311", "11113111", "11111111"
.endmacro
.macro curb_left half, phase
  rolling half, phase, "22222221", "22222221", "22222221", "22222221", "22222221", "22222221", "22222221", "22222221", "33333331", "33333331", "33333331", "33333331", "33333331", "33333331", "33333331", "33333331"
.endmacro
.macro curb_right half, phase
  rolling half, phase, "12222222", "12222222", "12222222", "12222222", "12222222", "12222222", "12222222", "12222222", "13333333", "13333333", "13333333", "13333333", "13333333", "13333333", "13333333", "13333333"
.endmacro
.macro tarmac half, phase
  rolling half, phase, "11111111", "11111111", "11112111", "11111111", "11111111", "11111111", "12111111", "11111111", "11111111", "11111211", "11111111", "11111111", "21111111", "11111111", "11111111", "11111111"
.endmacro
.macro lane half, phase
  rolling half, phase, "33111111", "33111111", "33112111", "33111111", "33111111", "33111111", "33111111", "33111111", "11111111", "11111211", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"
.endmacro

; Tiles $01-$06 are the top halves, $09-$0E the bottom halves.
.macro road_bank phase
  tile_solid 0                                                                        ; $00
  ; $01 grass, $02 grass with flowers, $03 curb (left of the road), $04 curb (right),
  ; $05 road, $06 road with the lane line at its left edge
  grass 0, phase
  flowers 0, phase
  curb_left 0, phase
  curb_right 0, phase
  tarmac 0, phase
  lane 0, phase
  ; $07 panel
  tile_solid 1
  tile_solid 0                                                                        ; $08
  grass 1, phase
  flowers 1, phase
  curb_left 1, phase
  curb_right 1, phase
  tarmac 1, phase
  lane 1, phase
  .res $20 * 16 - (* - chr_base - (phase) * $2000), 0
.endmacro

; (ca65 reads an .include inside a macro or .repeat only after it ends, so the font sits between
; the two halves of a bank.)
.macro road_bank_rest phase
  tile_solid 0                                                                        ; $60
  tile "33333331", "33333331", "33333331", "33333331", "33333331", "33333331", "33333331", "11111111"  ; $61 'a'
  .res $1000 - (* - chr_base - (phase) * $2000), 0
  ; sprites: $00 $01 / $10 $11 / $20 $21 a car (16 x 24), $02 $03 / $12 $13 a tree
  tile "....1111", "...12222", "..122222", "..133333", "..133333", "3.122222", "33122222", "33122222"
  tile "1111....", "22221...", "222221..", "333331..", "333331..", "222221.3", "2222213.", "22222133"
  tile ".......2", "......21", ".....211", "....2111", "...21111", "...21112", "..211112", "..211121"
  tile "2.......", "12......", "112.....", "1112....", "11112...", "21112...", "211112..", "121112.."
  .res $1000 + $10 * 16 - (* - chr_base - (phase) * $2000), 0
  tile "..122222", "..122222", "..122222", "..122222", "..122222", "..122222", "..133333", "..133333"
  tile "222221..", "222221..", "222221..", "222221..", "222221..", "222221..", "333331..", "333331.."
  tile ".2111211", ".2112111", "21111112", "21121112", "21111112", ".2211122", "...2332.", "....33.."
  tile "1121112.", "1112112.", "21111112", "21112112", "21111112", "2211122.", ".2332...", "..33...."
  .res $1000 + $20 * 16 - (* - chr_base - (phase) * $2000), 0
  tile "3.122222", "33122222", "33122222", "..122222", "...12222", "....1111", "........", "........"
  tile "22222213", "22222133", "22222133", "222221..", "22221...", "1111....", "........", "........"
  ; $22 crash sparks
  tile "3...3..3", ".3.2..3.", "..323.3.", "33222333", "..323...", ".3.2.3..", "3..3..3.", "......3."
  .res $2000 - (* - chr_base - (phase) * $2000), 0
.endmacro

.segment "CHR"
chr_base:
  road_bank 0
  .include "font.inc"
  road_bank_rest 0
  road_bank 1
  .include "font.inc"
  road_bank_rest 1
  road_bank 2
  .include "font.inc"
  road_bank_rest 2
  road_bank 3
  .include "font.inc"
  road_bank_rest 3
  road_bank 4
  .include "font.inc"
  road_bank_rest 4
  road_bank 5
  .include "font.inc"
  road_bank_rest 5
  road_bank 6
  .include "font.inc"
  road_bank_rest 6
  road_bank 7
  .include "font.inc"
  road_bank_rest 7
