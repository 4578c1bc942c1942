; Stacker: a falling-block puzzle. Steer and turn the falling pieces, fill rows to clear them;
; every ten rows the level rises and the pieces fall faster. The five best scores are kept in
; the cartridge's battery-backed RAM. Mapper 1 (MMC1): screens are drawn by code in bank 0,
; the score table lives in bank 1, the rest in the fixed bank.
.include "octo.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len
.export board, score, hs_scores, hs_sig, hs_sum, lines, level, next_type, new_rank

.segment "HEADER"
  .byte "NES", $1A
  .byte 4                ; 4 x 16 KiB program ROM
  .byte 1                ; 1 x 8 KiB pattern ROM
  .byte $12              ; mapper 1 (low nibble 1 in the high bits), battery, horizontal
  .byte $00
  .res 8, 0

ST_TITLE  = 0
ST_PLAY   = 1
ST_CLEAR  = 2
ST_REDRAW = 3
ST_OVER   = 4

WELL_X = 11              ; name-table column of the well's first cell
WELL_Y = 5               ; name-table row of the well's first cell
BLOCK0 = 3               ; tile of piece type 0; the others follow
TILE_EMPTY = 1
TILE_FLASH = $0A

SFX_MOVE   = 0
SFX_TURN   = 1
SFX_LOCK   = 2
SFX_LINE   = 3
SFX_FOUR   = 4
SFX_LEVEL  = 5
SFX_OVER   = 6
SFX_START  = 7

.segment "SAVE"
hs_sig:    .res 4        ; "OCTO" once the table is valid
hs_scores: .res 30       ; five scores, six decimal digits each, best first
hs_sum:    .res 1        ; sum of the 30 digits + $5A

.segment "ZEROPAGE"
state:     .res 1
cur_bank:  .res 1
cur_type:  .res 1
cur_rot:   .res 1
cur_x:     .res 1
cur_y:     .res 1
next_type: .res 1
test_x:    .res 1
test_y:    .res 1
test_rot:  .res 1
fall_timer: .res 1
das_timer: .res 1
level:     .res 1
lines:     .res 2
level_lines: .res 1      ; rows cleared towards the next level
anim:      .res 1
clear_n:   .res 1
clear_rows: .res 4
redraw_row: .res 1
redraw_end: .res 1
new_rank:  .res 1        ; place in the score table of the last game, $FF = none
over_t:    .res 1

.segment "BSS"
board:     .res 200      ; 20 rows of 10 cells: 0 empty, else the cell's tile
score:     .res 6        ; decimal digits, most significant first

.segment "CODE"

; MMC1: registers take five serial writes of bit 0.
.proc game_boot
  lda #$80
  sta $8000              ; reset the shift register; last bank fixed at $C000
  lda #$0F               ; horizontal mirroring, 16 KiB banks at $8000, 8 KiB pattern mode
  jsr mmc1_ctrl
  lda #0
  jsr mmc1_chr0
  lda #0
  jmp set_bank
.endproc

.proc mmc1_ctrl
  sta $8000
  lsr a
  sta $8000
  lsr a
  sta $8000
  lsr a
  sta $8000
  lsr a
  sta $8000
  rts
.endproc

.proc mmc1_chr0
  sta $A000
  lsr a
  sta $A000
  lsr a
  sta $A000
  lsr a
  sta $A000
  lsr a
  sta $A000
  rts
.endproc

; A = program bank at $8000 (bit 4 clear keeps the cartridge RAM enabled).
.export set_bank
.proc set_bank
  sta cur_bank
  sta $E000
  lsr a
  sta $E000
  lsr a
  sta $E000
  lsr a
  sta $E000
  lsr a
  sta $E000
  rts
.endproc

.macro far_call bank, routine
  lda #bank
  jsr set_bank
  jsr routine
.endmacro

empty_hooks nmi, irq

.import draw_title, draw_play, hs_check, hs_insert, hs_draw

.proc game_main
  lda #CTRL_NMI
  sta ppu_ctrl
  far_call 1, hs_check
  ld_ptr0 palette
  jsr pal_load
  jsr wait_nmi
  jsr show_title
loop:
  jsr read_pads
  jsr oam_begin
  ldx state
  lda handlers_lo,x
  sta ptr1
  lda handlers_hi,x
  sta ptr1+1
  jsr call_ptr1
  jsr oam_finish
  jsr wait_nmi
  jmp loop
call_ptr1:
  jmp (ptr1)
handlers_lo: .lobytes title_frame, play_frame, clear_frame, redraw_frame, over_frame
handlers_hi: .hibytes title_frame, play_frame, clear_frame, redraw_frame, over_frame
.endproc

.proc show_title
  jsr ppu_off
  far_call 0, draw_title
  far_call 1, hs_draw
  lda #ST_TITLE
  sta state
  lda #0
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

.proc title_frame
  blink_text_at NT_ADDR(0, 10, 25), txt_start, txt_blank
  lda pad_pressed
  and #BTN_START
  beq @wait
  seed_and_start_sound
  jmp start_game
@wait:
  rts
.endproc
txt_start: .byte "PRESS START", 0
txt_blank: .byte "           ", 0

.proc start_game
  jsr ppu_off
  far_call 0, draw_play
  ldx #199
  lda #0
: sta board,x
  dex
  cpx #$FF
  bne :-
  ldx #5
: sta score,x
  dex
  bpl :-
  sta level
  sta lines
  sta lines+1
  sta level_lines
  lda #7
  jsr rand_range
  sta next_type
  jsr draw_numbers
  jsr spawn
  lda #1
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

; Takes the next piece; ends the game if it has no room.
.proc spawn
  lda next_type
  sta cur_type
  lda #7
  jsr rand_range
  cmp cur_type           ; a repeat is re-rolled once, so runs are rare
  bne :+
  lda #7
  jsr rand_range
: sta next_type
  jsr draw_next
  lda #3
  sta cur_x
  sta test_x
  lda #0
  sta cur_y
  sta test_y
  sta cur_rot
  sta test_rot
  jsr gravity_reset
  jsr collide
  bcc @ok
  jmp game_over
@ok:
  lda #ST_PLAY
  sta state
  rts
.endproc

.proc gravity_reset
  ldx level
  cpx #GRAVITY_LEVELS
  bcc :+
  ldx #GRAVITY_LEVELS - 1
: lda gravity,x
  sta fall_timer
  rts
.endproc
gravity: .byte 48, 42, 37, 32, 27, 22, 18, 14, 10, 8, 7, 6, 5, 5, 4, 4, 3, 3, 2
GRAVITY_LEVELS = * - gravity

; Carry set if the piece cur_type at test_x, test_y, test_rot overlaps a wall, the floor or a
; block. Clobbers A, X, Y, tmp0, tmp1.
.proc collide
  jsr shape_ptr
  ldy #0
@cell:
  lda (ptr1),y           ; dx
  clc
  adc test_x
  cmp #10
  bcs @hit               ; off either side (a negative column is >= 10 unsigned)
  sta tmp0
  iny
  lda (ptr1),y           ; dy
  iny
  clc
  adc test_y
  cmp #20
  bcs @hit
  tax
  lda mul10,x
  clc
  adc tmp0
  tax
  lda board,x
  bne @hit
  cpy #8
  bne @cell
  clc
  rts
@hit:
  sec
  rts
.endproc

; ptr1 = the four (dx, dy) cells of cur_type in rotation test_rot.
.proc shape_ptr
  lda cur_type
  asl a
  asl a
  ora test_rot
  asl a
  asl a
  asl a                  ; (type * 4 + rot) * 8
  clc
  adc #<shapes
  sta ptr1
  lda #>shapes
  adc #0
  sta ptr1+1
  rts
.endproc

mul10: .repeat 24, i
  .byte i * 10
.endrepeat

.proc play_frame
  ; pause
  lda pad_pressed
  and #BTN_START
  beq @nopause
  lda paused
  eor #1
  sta paused
  beq :+
  print_at NT_ADDR(0, 13, 3), txt_paused
  jmp :++
: print_at NT_ADDR(0, 13, 3), txt_unpaused
: lda #SFX_TURN
  jsr sfx_play
@nopause:
  lda paused
  beq :+
  rts
: lda cur_x
  sta test_x
  lda cur_y
  sta test_y
  lda cur_rot
  sta test_rot
  ; sideways, with auto-repeat after a short delay
  lda pad_pressed
  and #BTN_LEFT | BTN_RIGHT
  beq @held
  lda #12
  sta das_timer
  jmp @shift
@held:
  lda pad_held
  and #BTN_LEFT | BTN_RIGHT
  beq @turn
  dec das_timer
  bne @turn
  lda #4
  sta das_timer
@shift:
  lda pad_held
  ldx cur_x
  and #BTN_LEFT
  beq :+
  dex
  stx test_x
  jmp @try
: inx
  stx test_x
@try:
  jsr collide
  bcs @blocked
  lda test_x
  sta cur_x
  lda #SFX_MOVE
  jsr sfx_play
  jmp @turn
@blocked:
  lda cur_x
  sta test_x
@turn:
  lda pad_pressed
  and #BTN_A | BTN_B
  beq @drop
  and #BTN_A
  beq :+
  lda cur_rot
  clc
  adc #1
  jmp @rot
: lda cur_rot
  sec
  sbc #1
@rot:
  and #3
  sta test_rot
  jsr try_turn
@drop:
  lda pad_pressed
  and #BTN_UP
  beq @gravity
  ; hard drop: straight down, then lock
@fall:
  inc test_y
  jsr collide
  bcc @fall
  dec test_y
  lda test_y
  sta cur_y
  jmp lock_piece
@gravity:
  lda pad_held
  and #BTN_DOWN
  beq :+
  lda fall_timer
  cmp #3
  bcc :+
  lda #2
  sta fall_timer
: dec fall_timer
  bne @draw
  jsr gravity_reset
  inc test_y
  jsr collide
  bcc :+
  jmp lock_piece
: lda test_y
  sta cur_y
@draw:
  jmp draw_piece
.endproc

txt_paused:   .byte "PAUSED", 0
txt_unpaused: .byte "      ", 0

.segment "ZEROPAGE"
paused: .res 1
.segment "CODE"

; test_rot set: turns if the piece fits in place or one or two cells to either side.
.proc try_turn
  ldx #0
@kick:
  lda cur_x
  clc
  adc kicks,x
  sta test_x
  txa
  pha
  jsr collide
  pla
  tax
  bcc @fits
  inx
  cpx #5
  bne @kick
  lda cur_x
  sta test_x
  lda cur_rot
  sta test_rot
  rts
@fits:
  lda test_x
  sta cur_x
  lda test_rot
  sta cur_rot
  lda #SFX_TURN
  jmp sfx_play
kicks: .byte 0, <-1, 1, <-2, 2
.endproc

; The falling piece as four sprites.
.proc draw_piece
  lda cur_rot
  sta test_rot
  jsr shape_ptr
  lda cur_type
  clc
  adc #BLOCK0
  sta spr_tile
  lda #0
  sta spr_attr
  ldy #0
@cell:
  lda (ptr1),y
  clc
  adc cur_x
  clc
  adc #WELL_X
  asl a
  asl a
  asl a
  sta spr_x
  iny
  lda (ptr1),y
  iny
  clc
  adc cur_y
  clc
  adc #WELL_Y
  asl a
  asl a
  asl a
  sta spr_y
  jsr oam_put
  cpy #8
  bne @cell
  rts
.endproc

; Writes the piece into the board and the name table, then looks for full rows.
.proc lock_piece
  lda cur_rot
  sta test_rot
  jsr shape_ptr
  lda cur_type
  clc
  adc #BLOCK0
  sta tmp3
  ldy #0
@cell:
  lda (ptr1),y
  clc
  adc cur_x
  sta tmp0               ; column
  iny
  lda (ptr1),y
  iny
  clc
  adc cur_y
  sta tmp1               ; row
  tax
  lda mul10,x
  clc
  adc tmp0
  tax
  lda tmp3
  sta board,x
  ; name-table address $2000 + (row + WELL_Y) * 32 + column + WELL_X
  lda tmp1
  clc
  adc #WELL_Y
  jsr row_addr           ; A = high, tmp2 = low of the row's first column
  pha
  lda tmp0
  clc
  adc #WELL_X
  adc tmp2
  tax
  pla
  sty tmp2
  ldy #1
  jsr vram_hdr
  lda tmp3
  jsr vram_byte
  ldy tmp2
  cpy #8
  bne @cell
  ; full rows among the piece's rows
  lda #0
  sta clear_n
  ldy cur_y
  lda #4
  sta tmp3
@row:
  cpy #20
  bcs @counted
  lda mul10,y
  tax
  lda #10
  sta tmp0
: lda board,x
  beq @notfull
  inx
  dec tmp0
  bne :-
  tya
  ldx clear_n
  sta clear_rows,x
  inc clear_n
@notfull:
  iny
  dec tmp3
  bne @row
@counted:
  lda clear_n
  bne @lines
  lda #SFX_LOCK
  jsr sfx_play
  jmp spawn
@lines:
  lda #ST_CLEAR
  sta state
  lda #24
  sta anim
  lda clear_n
  cmp #4
  beq :+
  lda #SFX_LINE
  jmp sfx_play
: lda #SFX_FOUR
  jsr sfx_play
  lda #1
  jmp dmc_play
.endproc

; A = name-table row: A = address high byte, tmp2 = low byte of its first column (table 0).
.proc row_addr
  pha
  asl a
  asl a
  asl a
  asl a
  asl a
  sta tmp2
  pla
  lsr a
  lsr a
  lsr a
  clc
  adc #$20
  rts
.endproc

; Full rows flash, then drop out.
.proc clear_frame
  lda anim
  and #3
  bne @wait
  lda anim
  and #4
  beq :+
  lda #TILE_FLASH
  bne @fill
: lda #TILE_EMPTY
@fill:
  sta tmp3
  ldy #0
@row:
  lda clear_rows,y
  clc
  adc #WELL_Y
  jsr row_addr
  pha
  lda tmp2
  clc
  adc #WELL_X
  tax
  pla
  sty tmp1
  ldy #10
  jsr vram_hdr
: lda tmp3
  jsr vram_byte
  dey
  bne :-
  ldy tmp1
  iny
  cpy clear_n
  bne @row
@wait:
  dec anim
  beq :+
  rts
  ; remove the rows (top first, so the lower numbers stay right)
: ldy #0
@remove:
  sty tmp1
  lda clear_rows,y
  tax
  lda mul10,x
  clc
  adc #9
  tax                    ; last cell of the row
@shift:
  cpx #10
  bcc @top
  lda board-10,x
  sta board,x
  dex
  jmp @shift
@top:
  lda #0
: sta board,x
  dex
  bpl :-
  ldy tmp1
  iny
  cpy clear_n
  bne @remove
  ; score, rows, level
  ldx clear_n
  jsr add_points
  lda lines
  clc
  adc clear_n
  sta lines
  bcc :+
  inc lines+1
: lda level_lines
  clc
  adc clear_n
  sta level_lines
  cmp #10
  bcc @same
  sbc #10
  sta level_lines
  inc level
  lda #SFX_LEVEL
  jsr sfx_play
@same:
  jsr draw_numbers
  ldx clear_n
  lda clear_rows-1,x
  sta redraw_end
  lda #0
  sta redraw_row
  lda #ST_REDRAW
  sta state
  rts
.endproc

; Redraws the board's rows 0..redraw_end, four per frame.
.proc redraw_frame
  lda #4
  sta tmp3
@row:
  lda redraw_row
  clc
  adc #WELL_Y
  jsr row_addr
  pha
  lda tmp2
  clc
  adc #WELL_X
  tax
  pla
  ldy #10
  jsr vram_hdr
  ldy redraw_row
  lda mul10,y
  tay
  lda #10
  sta tmp1
: lda board,y
  bne :+
  lda #TILE_EMPTY
: jsr vram_byte
  iny
  dec tmp1
  bne :--
  lda redraw_row
  cmp redraw_end
  beq @done
  inc redraw_row
  dec tmp3
  bne @row
  rts
@done:
  jmp spawn
.endproc

; X = rows cleared (1-4): adds the row value times (level + 1) to the score.
.proc add_points
  dex
  txa
  asl a
  sta tmp0
  asl a
  adc tmp0               ; (rows - 1) * 6
  sta tmp0
  lda level
  sta tmp1
@times:
  ldx #5
  lda tmp0
  clc
  adc #5
  tay                    ; last digit of this row count's value
  clc
@digit:
  lda score,x
  adc points,y
  cmp #10
  bcc :+
  sbc #10                ; carry stays set for the next digit
: sta score,x
  dey
  dex
  bpl @digit
  bcc :+
  ; past 999999: hold at the top
  lda #9
  ldx #5
@max:
  sta score,x
  dex
  bpl @max
  rts
: dec tmp1
  bpl @times
  rts
.endproc
points: .byte 0,0,0,0,4,0,  0,0,0,1,0,0,  0,0,0,3,0,0,  0,0,1,2,0,0

; Queues score, rows and level.
.proc draw_numbers
  lda #>NT_ADDR(0, 2, 8)
  ldx #<NT_ADDR(0, 2, 8)
  ldy #6
  jsr vram_hdr
  ldy #0
: lda score,y
  ora #'0'
  jsr vram_byte
  iny
  cpy #6
  bne :-
  lda lines
  ldx lines+1
  jsr num_to_dec
  lda #>NT_ADDR(0, 4, 12)
  ldx #<NT_ADDR(0, 4, 12)
  ldy #3
  jsr print_dec
  lda level
  clc
  adc #1
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 5, 16)
  ldx #<NT_ADDR(0, 5, 16)
  ldy #2
  jsr print_dec
  ; a score above the table's best shows under "BEST" as it grows
  ldy #0
@cmp:
  lda score,y
  cmp hs_scores,y
  bcc @done
  bne @beat
  iny
  cpy #6
  bne @cmp
@done:
  rts
@beat:
  lda #>NT_ADDR(0, 23, 16)
  ldx #<NT_ADDR(0, 23, 16)
  ldy #6
  jsr vram_hdr
  ldy #0
: lda score,y
  ora #'0'
  jsr vram_byte
  iny
  cpy #6
  bne :-
  rts
.endproc

; Queues the preview of the next piece (a 4 x 2 box at column 24, row 8).
.proc draw_next
  ldx #0
@clear:
  lda #0
  sta preview,x
  inx
  cpx #8
  bne @clear
  lda cur_type
  pha
  lda next_type
  sta cur_type
  lda test_rot
  pha
  lda #0
  sta test_rot
  jsr shape_ptr
  pla
  sta test_rot
  pla
  sta cur_type
  ldy #0
@cell:
  lda (ptr1),y           ; dx
  sta tmp0
  iny
  lda (ptr1),y           ; dy (0 or 1 in the first rotation)
  iny
  asl a
  asl a
  ora tmp0
  tax
  lda next_type
  clc
  adc #BLOCK0
  sta preview,x
  cpy #8
  bne @cell
  lda #>NT_ADDR(0, 24, 8)
  ldx #<NT_ADDR(0, 24, 8)
  ldy #4
  jsr vram_hdr
  ldy #0
: lda preview,y
  jsr vram_byte
  iny
  cpy #4
  bne :-
  lda #>NT_ADDR(0, 24, 9)
  ldx #<NT_ADDR(0, 24, 9)
  ldy #4
  jsr vram_hdr
  ldy #4
: lda preview,y
  jsr vram_byte
  iny
  cpy #8
  bne :-
  rts
.endproc
.segment "BSS"
preview: .res 8
.segment "CODE"

.proc game_over
  lda #ST_OVER
  sta state
  lda #2
  jsr music_play
  lda #SFX_OVER
  jsr sfx_play
  far_call 1, hs_insert
  print_at NT_ADDR(0, 11, 13), txt_over1
  print_at NT_ADDR(0, 11, 14), txt_over2
  print_at NT_ADDR(0, 11, 15), txt_over1
  lda #120
  sta over_t
  rts
.endproc
txt_over1: .byte "          ", 0
txt_over2: .byte "GAME  OVER", 0
txt_best1: .byte "NEW RECORD", 0
txt_best2: .byte " PLACE    ", 0
txt_push:  .byte "PUSH START", 0

; The messages come a few rows per frame (each frame's queue stays short), then START
; returns to the title.
.proc over_frame
  lda over_t
  beq @wait
  dec over_t
  lda over_t
  bne :+
  jmp push_start
: ldx new_rank
  bmi @done
  cmp #119
  bne :+
  print_at NT_ADDR(0, 11, 16), txt_over1
  print_at NT_ADDR(0, 11, 17), txt_best1
  rts
: cmp #118
  bne @done
  print_at NT_ADDR(0, 11, 18), txt_best2
  print_at NT_ADDR(0, 11, 19), txt_over1
  ; the place in the table
  lda #>NT_ADDR(0, 18, 18)
  ldx #<NT_ADDR(0, 18, 18)
  ldy #1
  jsr vram_hdr
  lda new_rank
  clc
  adc #'1'
  jmp vram_byte
@done:
  rts
@wait:
  lda pad_pressed
  and #BTN_START
  beq @done
  jmp show_title
push_start:
  print_at NT_ADDR(0, 11, 20), txt_over1
  print_at NT_ADDR(0, 11, 21), txt_push
  print_at NT_ADDR(0, 11, 22), txt_over1
  rts
.endproc

palette:
  .byte $0F, $12, $26, $30,  $0F, $10, $00, $30,  $0F, $2A, $1A, $30,  $0F, $27, $16, $37
  .byte $0F, $12, $26, $30,  $0F, $12, $26, $30,  $0F, $12, $26, $30,  $0F, $12, $26, $30

; Each piece in its four rotations: four (column, row) cells inside a 4 x 4 box.
.macro shape r0, r1, r2, r3
  .repeat 4, j
    .if .strat(r0, j) = '#'
      .byte j, 0
    .endif
  .endrepeat
  .repeat 4, j
    .if .strat(r1, j) = '#'
      .byte j, 1
    .endif
  .endrepeat
  .repeat 4, j
    .if .strat(r2, j) = '#'
      .byte j, 2
    .endif
  .endrepeat
  .repeat 4, j
    .if .strat(r3, j) = '#'
      .byte j, 3
    .endif
  .endrepeat
.endmacro

shapes:
  ; I
  shape "....", "####", "....", "...."
  shape "..#.", "..#.", "..#.", "..#."
  shape "....", "....", "####", "...."
  shape ".#..", ".#..", ".#..", ".#.."
  ; O
  shape ".##.", ".##.", "....", "...."
  shape ".##.", ".##.", "....", "...."
  shape ".##.", ".##.", "....", "...."
  shape ".##.", ".##.", "....", "...."
  ; T
  shape ".#..", "###.", "....", "...."
  shape ".#..", ".##.", ".#..", "...."
  shape "....", "###.", ".#..", "...."
  shape ".#..", "##..", ".#..", "...."
  ; S
  shape ".##.", "##..", "....", "...."
  shape ".#..", ".##.", "..#.", "...."
  shape "....", ".##.", "##..", "...."
  shape "#...", "##..", ".#..", "...."
  ; Z
  shape "##..", ".##.", "....", "...."
  shape "..#.", ".##.", ".#..", "...."
  shape "....", "##..", ".##.", "...."
  shape ".#..", "##..", "#...", "...."
  ; J
  shape "#...", "###.", "....", "...."
  shape ".##.", ".#..", ".#..", "...."
  shape "....", "###.", "..#.", "...."
  shape ".#..", ".#..", "##..", "...."
  ; L
  shape "..#.", "###.", "....", "...."
  shape ".#..", ".#..", ".##.", "...."
  shape "....", "###.", "#...", "...."
  shape "##..", ".#..", ".#..", "...."

; ---- sound ----------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:
  .byte 1, 1
  .addr sfx_move
  .byte 1, 1
  .addr sfx_turn
  .byte 3, 2
  .addr sfx_lock
  .byte 1, 4
  .addr sfx_line
  .byte 1, 5
  .addr sfx_four
  .byte 0, 6
  .addr sfx_level
  .byte 1, 7
  .addr sfx_over
  .byte 1, 3
  .addr sfx_start

sfx_move:  .byte INS+3, DUR+2, C5, SEND
sfx_turn:  .byte INS+3, DUR+2, G5, C6, SEND
sfx_lock:  .byte INS+6, DUR+6, $0A, SEND
sfx_line:  .byte INS+4, DUR+3, C5, E5, G5, C6, E6, G6, SEND
sfx_four:  .byte INS+4, DUR+3, C5, E5, G5, C6, E5, G5, C6, E6, G5, C6, E6, G6, DUR+10, C7, SEND
sfx_level: .byte INS+1, DUR+5, G5, C6, E6, DUR+15, G6, SEND
sfx_over:  .byte INS+4, SLIDE, 4, DUR+60, A4, SEND
sfx_start: .byte INS+3, DUR+3, D5, F5, A5, DUR+8, D6, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: D minor, Dm Bb C A.
title_sq1:
  .byte INS+1
  .byte DUR+14, D5, DUR+7, F5, A5, DUR+14, D6, DUR+7, C6, A5
  .byte DUR+14, As5, DUR+7, A5, G5, DUR+14, F5, G5
  .byte DUR+7, E5, G5, DUR+14, C6, DUR+7, As5, A5, DUR+14, G5
  .byte DUR+28, A5, DUR+14, Cs6, E6
  s_jump title_sq1
title_sq2:
  .byte INS+2, DUR+7
  .byte D4, F4, A4, F4, D4, F4, A4, F4
  .byte As3, D4, F4, D4, As3, D4, F4, D4
  .byte C4, E4, G4, E4, C4, E4, G4, E4
  .byte A3, Cs4, E4, Cs4, A3, Cs4, E4, Cs4
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+7
  .byte D4, D4, A4, D4, D5, D4, A4, D4
  .byte As3, As3, F4, As3, As4, As3, F4, As3
  .byte C4, C4, G4, C4, C5, C4, G4, C4
  .byte A3, A3, E4, A3, A4, A3, E4, A3
  s_jump title_tri
title_noise:
  .byte DUR+7
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01
  .byte DMCX+0, INS+5, $01, DMCX+0, INS+5, $01, INS+6, $07, INS+5, $01
  s_jump title_noise

; In play: A minor groove, the second square left to the effects.
play_sq1:
  .byte INS+8, DUR+6
  .byte A4, C5, D5, E5, DUR+12, D5, DUR+6, C5, A4
  .byte G4, A4, C5, D5, DUR+12, C5, DUR+6, A4, G4
  .byte A4, C5, D5, E5, DUR+12, G5, DUR+6, E5, D5
  .byte E5, D5, C5, B4, DUR+24, A4
  .byte DUR+48, REST, REST, REST, REST
  s_jump play_sq1
; Offbeat chord plucks (Am F G E with the bass); effects borrow this channel.
play_sq2:
  .byte INS+2, DUR+6
  .byte REST, E4, REST, A4, REST, E4, REST, A4
  .byte REST, F4, REST, A4, REST, F4, REST, A4
  .byte REST, D4, REST, G4, REST, D4, REST, G4
  .byte REST, E4, REST, Gs4, REST, E4, REST, Gs4
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+6
  .byte A3, A3, A4, A3, A3, A3, A4, A3
  .byte F3, F3, F4, F3, F3, F3, F4, F3
  .byte G3, G3, G4, G3, G3, G3, G4, G3
  .byte E3, E3, E4, E3, E3, E3, E4, Gs3
  s_jump play_tri
play_noise:
  .byte DUR+6
  .byte DMCX+0, INS+5, $02, INS+5, $02, INS+6, $08, INS+5, $02
  .byte INS+5, $02, DMCX+0, INS+5, $02, INS+6, $08, INS+5, $02
  s_jump play_noise

over_sq1: .byte INS+1, DUR+10, A4, G4, F4, E4, DUR+40, D4, SEND
over_tri: .byte INS+15, DUR+40, D4, DUR+40, D3, SEND
