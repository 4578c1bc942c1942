; Road Rush pattern ROM: four 8 KiB banks that differ only in the road's tiles, each drawn
; two pixels further down than in the bank before; showing the banks in turn makes the road
; roll. Font, panel and sprites are the same in every bank.
.include "octo.inc"

; Emits pattern row n (0-7) of the eight rows given, for bit plane p.
.macro pick n, p, r0, r1, r2, r3, r4, r5, r6, r7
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
  .else
    tile_row r7, p
  .endif
.endmacro

; A tile whose rows are moved down by 2 * phase pixels (wrapping): it tiles seamlessly.
.macro rolling phase, r0, r1, r2, r3, r4, r5, r6, r7
  .repeat 2, p
    .repeat 8, i
      pick ((i - 2 * (phase)) & 7), p, r0, r1, r2, r3, r4, r5, r6, r7
    .endrepeat
  .endrepeat
.endmacro

.macro road_bank phase
  tile_solid 0                                                                        ; $00
  ; $01 grass, $02 grass with flowers
  rolling phase, "11111111", "11121111", "11111111", "11111112", "11111111", "12111111", "11111111", "11111211"
  rolling phase, "11111111", "11131111", "11323111", "11131111", "11111111", "11111113", "21111132", "11111113"
  ; $03 curb (left of the road), $04 curb (right)
  rolling phase, "22222221", "22222221", "22222221", "22222221", "33333331", "33333331", "33333331", "33333331"
  rolling phase, "12222222", "12222222", "12222222", "12222222", "13333333", "13333333", "13333333", "13333333"
  ; $05 road, $06 road with the lane line at its left edge
  rolling phase, "11111111", "11111111", "11112111", "11111111", "11111111", "11111111", "12111111", "11111111"
  rolling phase, "33111111", "33111111", "33112111", "33111111", "11111111", "11111111", "12111111", "11111111"
  ; $07 panel
  tile_solid 1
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
