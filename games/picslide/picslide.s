; Picslide: a sliding picture puzzle. A picture is cut into sixteen pieces, one taken out and
; the rest shuffled; slide pieces into the gap with the joypad until the picture is whole
; again, before the time runs out. Every round brings the next picture, shuffled harder, with
; less time. BNROM (mapper 34): the font and the pictures live in program bank 1; the game
; copies them out with the bank switched and draws each round's picture into pattern RAM.
.include "octo.inc"
.include "bank32.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len
.import pictures

.segment "HEADER"
  .byte "NES", $1A
  .byte 4                ; 4 x 16 KiB = two 32 KiB program banks
  .byte 0                ; pattern RAM
  .byte $23              ; mapper 34 (low nibble 2 in bits 4-7), vertical mirroring, battery
  .byte $20              ; mapper high nibble 2
  .res 8, 0

ST_TITLE  = 0
ST_PLAY   = 1
ST_SOLVED = 2
ST_OVER   = 3

PIC_TILE  = $60          ; first tile of the picture in pattern RAM
GAP       = 15           ; the piece that is taken out
BOARD_COL = 2            ; name-table position of the board
BOARD_ROW = 7
VIEW_COL  = 18           ; the whole picture beside it
T_FRAME   = $01
T_GAP     = $02
PICTURES  = 3

SFX_SLIDE = 0
SFX_BUMP  = 1
SFX_SOLVE = 2
SFX_START = 3
SFX_TICK  = 4
SFX_OVER  = 5

.segment "ZEROPAGE"
state:    .res 1
round:    .res 1
blank:    .res 1         ; board slot of the gap
moves:    .res 2
time:     .res 1         ; seconds left
frames:   .res 1
score:    .res 2
timer:    .res 1
last_dir: .res 1         ; shuffle: the direction not to undo
pic:      .res 1         ; picture of the round
slot:     .res 1
piece:    .res 1
row_hi:   .res 1
row_lo:   .res 1
count:    .res 1
dirty:    .res 1

.segment "BSS"
board:    .res 16        ; piece in each slot (GAP = the gap)
canvas:   .res 768       ; the packed picture, copied from bank 1

bank_layout 2            ; bank numbers at $8000, tails at $FE00

.segment "CODE"

empty_hooks boot, nmi, irq

.proc game_main
  bank_start 0
  jsr best_check          ; the best score kept in battery RAM
  lda #CTRL_NMI | CTRL_SPR_1000
  sta ppu_ctrl
  ; font and frame tiles from bank 1 into pattern RAM
  jsr ppu_off
  ppu_addr $0000
  lda #<art
  sta ptr0
  lda #>art
  sta ptr0+1
  lda #1
  sta bank_sel
  lda #PIC_TILE / 16
  sta bank_pages
  lda #$80
  sta bank_to_ppu
  jsr bank_copy
  ld_ptr0 palette
  jsr pal_load
  jsr show_title
loop:
  jsr read_pads
  jsr oam_begin
  lda state
  bne :+
  jsr title_frame
  jmp done
: cmp #ST_PLAY
  bne :+
  jsr pause_check
  bne done
  jsr play_frame
  jmp done
: cmp #ST_SOLVED
  bne :+
  jsr solved_frame
  jmp done
: jsr over_frame
done:
  jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc

; ---- pictures -------------------------------------------------------------------------------
; Rendering off: copies picture `pic` from bank 1 and draws its 144 tiles into pattern RAM,
; then sets its colours.
.proc load_picture
  lda #0
  sta ptr0
  sta bank_to_ppu
  ldx pic
  lda pic_page,x
  sta ptr0+1
  lda #<canvas
  sta ptr1
  lda #>canvas
  sta ptr1+1
  lda #1
  sta bank_sel
  lda #3
  sta bank_pages
  jsr bank_copy
  ppu_addr PIC_TILE * 16
  ldx #0
@tile:
  ; ptr1 = canvas + offset of the tile's first cell row
  lda tile_off_lo,x
  clc
  adc #<canvas
  sta ptr1
  lda tile_off_hi,x
  adc #>canvas
  sta ptr1+1
  ldy #0                 ; plane 0: each cell row makes two pixel rows
: lda (ptr1),y
  sty tmp0
  tay
  lda plane0_tab,y
  sta PPUDATA
  sta PPUDATA
  lda tmp0
  clc
  adc #12
  tay
  cpy #48
  bne :-
  ldy #0
: lda (ptr1),y
  sty tmp0
  tay
  lda plane1_tab,y
  sta PPUDATA
  sta PPUDATA
  lda tmp0
  clc
  adc #12
  tay
  cpy #48
  bne :-
  inx
  cpx #144
  bne @tile
  ; palette 1: the picture's colours
  ppu_addr $3F05
  lda pic
  asl a
  asl a
  tax
  lda pic_colours+1,x
  sta PPUDATA
  lda pic_colours+2,x
  sta PPUDATA
  lda pic_colours+3,x
  sta PPUDATA
  rts
.endproc
pic_page:
  .repeat PICTURES, i
    .byte >(pictures + i * 768)
  .endrepeat
pic_colours:
  .byte $0F, $12, $27, $38       ; sunset: sea blue, orange sky, pale sun
  .byte $0F, $21, $1A, $36       ; house: sky, green hill, cream walls
  .byte $0F, $14, $2B, $30       ; rings: purple, green, white

; Tile n of the picture (piece n / 9, its tile n mod 9): offset of its first cell row in the
; packed picture (12 bytes a row of cells; a tile is four cells wide and high).
.macro tile_offsets part
  .repeat 144, n
    off .set ((n / 9) >> 2) * 144 + ((n .mod 9) / 3) * 48 + ((n / 9) & 3) * 3 + (n .mod 9) .mod 3
    .if part
      .byte >off
    .else
      .byte <off
    .endif
  .endrepeat
.endmacro
tile_off_lo: tile_offsets 0
tile_off_hi: tile_offsets 1
; Four 2-bit cells -> the plane byte of eight pixels (each cell two pixels wide).
.macro plane_table plane
  .repeat 256, b
    v .set 0
    .repeat 4, k
      .if ((b >> (6 - k * 2)) >> plane) & 1
        v .set v | ($C0 >> (k * 2))
      .endif
    .endrepeat
    .byte v
  .endrepeat
.endmacro
plane0_tab: plane_table 0
plane1_tab: plane_table 1

; Rendering off: the picture whole at name-table column A, row BOARD_ROW.
.proc draw_whole
  sta tmp3
  lda #0
  sta slot
@slot:
  lda slot
  sta piece
  jsr draw_piece_direct
  inc slot
  lda slot
  cmp #16
  bne @slot
  rts
.endproc

; slot -> row_hi:row_lo, the name-table address of its top-left tile (column base tmp3).
.proc slot_addr
  lda slot
  lsr a
  lsr a
  sta tmp0
  asl a
  adc tmp0               ; row of pieces x 3
  clc
  adc #BOARD_ROW
  ; address = $2000 + row * 32 + column
  sta tmp0
  lsr a
  lsr a
  lsr a
  ora #$20
  sta row_hi
  lda tmp0
  asl a
  asl a
  asl a
  asl a
  asl a
  sta row_lo
  lda slot
  and #3
  sta tmp0
  asl a
  adc tmp0
  adc tmp3
  ora row_lo
  sta row_lo
  rts
.endproc

; Rendering off: piece `piece` (GAP draws the gap) into slot `slot` at column base tmp3.
.proc draw_piece_direct
  jsr slot_addr
  jsr first_tile
  ldx #3
@row:
  bit PPUSTATUS
  lda row_hi
  sta PPUADDR
  lda row_lo
  sta PPUADDR
  ldy #3
: lda tmp1
  sta PPUDATA
  jsr next_tile
  dey
  bne :-
  lda row_lo
  clc
  adc #32
  sta row_lo
  bcc :+
  inc row_hi
: dex
  bne @row
  rts
.endproc

; tmp1 = the first tile of `piece`; tmp2 = 1 when it is the gap (all tiles the same).
.proc first_tile
  lda #0
  sta tmp2
  lda piece
  cmp #GAP
  bne :+
  lda state
  cmp #ST_PLAY
  bne :+
  inc tmp2
  lda #T_GAP
  sta tmp1
  rts
: lda piece
  asl a
  asl a
  asl a
  adc piece              ; x 9
  adc #PIC_TILE
  sta tmp1
  rts
.endproc

.proc next_tile
  lda tmp2
  bne :+
  inc tmp1
: rts
.endproc

; Queues piece `piece` into slot `slot` of the board.
.proc queue_piece
  lda #BOARD_COL
  sta tmp3
  jsr slot_addr
  jsr first_tile
  lda #3
  sta count
@row:
  lda row_hi
  ldx row_lo
  ldy #3
  jsr vram_hdr
: lda tmp1
  jsr vram_byte
  jsr next_tile
  dey
  bne :-
  lda row_lo
  clc
  adc #32
  sta row_lo
  bcc :+
  inc row_hi
: dec count
  bne @row
  rts
.endproc

; ---- title ----------------------------------------------------------------------------------
.proc show_title
  jsr ppu_off
  lda #ST_TITLE
  sta state
  lda #0
  sta pic
  jsr load_picture
  jsr vram_clear_nt
  lda #10
  ldx #BOARD_ROW
  jsr draw_frame
  lda #11
  jsr draw_whole
  ppu_addr NT_ADDR(0, 8, 3)
  ld_ptr0 txt_name
  jsr print_direct
  ppu_addr NT_ADDR(0, 5, 22)
  ld_ptr0 txt_hint1
  jsr print_direct
  ppu_addr NT_ADDR(0, 9, 27)
  ld_ptr0 txt_credit
  jsr print_direct
  ppu_addr NT_ADDR(0, 11, 1)
  ld_ptr0 txt_best
  jsr print_direct
  lda best
  ldx best+1
  jsr num_to_dec
  ldx #0
: lda num_buf,x
  sta PPUDATA
  inx
  cpx #5
  bne :-
  jsr picture_attributes
  lda #0
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc
txt_name:   .byte "P I C S L I D E", 0
txt_hint1:  .byte "SLIDE THE PIECES HOME", 0
txt_credit: .byte "OCTOPAD  2026", 0
txt_start:  .byte "PRESS START", 0
txt_blank:  .byte "           ", 0
txt_best:   .byte "BEST ", 0

.proc title_frame
  blink_text_at NT_ADDR(0, 10, 24), txt_start, txt_blank
  lda pad_pressed
  and #BTN_START
  beq :+
  seed_and_start_sound
  jmp start_game
: rts
.endproc

; Rendering off: a frame round a 12 x 12 picture at column A (left edge of the picture - 1),
; row X (top row of the picture).
.proc draw_frame
  sta tmp0
  stx tmp1
  ; top and bottom rows
  dex
  jsr frame_row
  lda tmp1
  clc
  adc #12
  tax
  jsr frame_row
  ; sides
  lda ppu_ctrl
  ora #CTRL_INC32
  sta PPUCTRL
  lda tmp0
  jsr frame_col
  lda tmp0
  clc
  adc #13
  jsr frame_col
  lda ppu_ctrl
  sta PPUCTRL
  rts
frame_row:
  ; X = row: 14 frame tiles from column tmp0
  txa
  lsr a
  lsr a
  lsr a
  ora #$20
  sta PPUADDR
  txa
  asl a
  asl a
  asl a
  asl a
  asl a
  ora tmp0
  sta PPUADDR
  lda #T_FRAME
  ldy #14
: sta PPUDATA
  dey
  bne :-
  rts
frame_col:
  ; A = column: 12 frame tiles down from row tmp1
  sta tmp2
  lda tmp1
  lsr a
  lsr a
  lsr a
  ora #$20
  sta PPUADDR
  lda tmp1
  asl a
  asl a
  asl a
  asl a
  asl a
  ora tmp2
  sta PPUADDR
  lda #T_FRAME
  ldy #12
: sta PPUDATA
  dey
  bne :-
  rts
.endproc

; Rendering off: palette 1 for name-table rows 6-19 (the pictures and their frames).
.proc picture_attributes
  ppu_addr $23C8
  lda #$50
  ldx #8
: sta PPUDATA
  dex
  bne :-
  lda #$55
  ldx #24
: sta PPUDATA
  dex
  bne :-
  rts
.endproc

; ---- game ----------------------------------------------------------------------------------
.proc start_game
  lda #0
  sta score
  sta score+1
  sta round
  lda #1
  jsr music_play
  jmp next_round
.endproc

.proc next_round
  inc round
  jsr ppu_off
  ; the round's picture, shuffled by more moves each round
  ldx round
  dex
  txa
: cmp #PICTURES
  bcc :+
  sbc #PICTURES
  jmp :-
: sta pic
  lda #ST_PLAY
  sta state
  jsr load_picture
  jsr shuffle
  jsr vram_clear_nt
  lda #BOARD_COL - 1
  ldx #BOARD_ROW
  jsr draw_frame
  lda #VIEW_COL - 1
  ldx #BOARD_ROW
  jsr draw_frame
  lda #BOARD_COL
  sta tmp3
  lda #0
  sta slot
: ldx slot
  lda board,x
  sta piece
  jsr draw_piece_direct
  inc slot
  lda slot
  cmp #16
  bne :-
  lda #ST_TITLE          ; the picture beside it is whole (no gap)
  sta state
  lda #VIEW_COL
  jsr draw_whole
  lda #ST_PLAY
  sta state
  jsr picture_attributes
  ppu_addr NT_ADDR(0, 2, 2)
  ld_ptr0 txt_round
  jsr print_direct
  ppu_addr NT_ADDR(0, 16, 2)
  ld_ptr0 txt_score
  jsr print_direct
  ppu_addr NT_ADDR(0, 2, 4)
  ld_ptr0 txt_time
  jsr print_direct
  ppu_addr NT_ADDR(0, 16, 4)
  ld_ptr0 txt_moves
  jsr print_direct
  ppu_addr NT_ADDR(0, 4, 22)
  ld_ptr0 txt_play1
  jsr print_direct
  ppu_addr NT_ADDR(0, 4, 24)
  ld_ptr0 txt_play2
  jsr print_direct
  ; time: 150 seconds, 10 less each round, at least 60
  lda round
  asl a
  sta tmp0
  asl a
  asl a
  adc tmp0               ; round x 10
  sta tmp0
  lda #160
  sec
  sbc tmp0
  bcc :+
  cmp #60
  bcs :++
: lda #60
: sta time
  lda #60
  sta frames
  lda #0
  sta moves
  sta moves+1
  lda #1
  sta dirty
  lda #MASK_ON
  jmp ppu_on
.endproc
txt_round: .byte "ROUND", 0
txt_score: .byte "SCORE", 0
txt_time:  .byte "TIME", 0
txt_moves: .byte "MOVES", 0
txt_play1: .byte "PAD: SLIDE A PIECE INTO", 0
txt_play2: .byte "THE GAP. MAKE IT WHOLE!", 0

; The solved picture, then random moves of the gap (never straight back); the gap ends in
; its home corner, so the puzzle can always be solved.
.proc shuffle
  ldx #15
: txa
  sta board,x
  dex
  bpl :-
  lda #15
  sta blank
  lda #$FF
  sta last_dir
  ; 20 + 16 moves a round, at most 250
  lda round
  asl a
  asl a
  asl a
  asl a
  bcs @most
  adc #20
  bcc :+
@most:
  lda #250
: sta count
@move:
  lda #4
  jsr rand_range
  tax
  eor #1
  cmp last_dir
  beq @move
  stx tmp0
  txa
  jsr move_gap
  bcc @move
  lda tmp0
  sta last_dir
  dec count
  bne @move
  ; the gap home to the bottom right
: lda blank
  and #3
  cmp #3
  beq :+
  lda #DIR_RIGHT
  jsr move_gap
  jmp :-
: lda blank
  cmp #12
  bcs :+
  lda #DIR_DOWN
  jsr move_gap
  jmp :-
: rts
.endproc

DIR_UP    = 0            ; directions the gap moves (the piece moves the other way)
DIR_DOWN  = 1
DIR_LEFT  = 2
DIR_RIGHT = 3

; A = direction: moves the gap one slot if it can (carry set); slot = the gap's old slot,
; piece = the piece that moved into it.
.proc move_gap
  tax
  lda blank
  cpx #DIR_UP
  bne :+
  cmp #4
  bcc @no
  sbc #4
  jmp @go
: cpx #DIR_DOWN
  bne :+
  cmp #12
  bcs @no
  adc #4
  jmp @go
: cpx #DIR_LEFT
  bne :+
  and #3
  beq @no
  lda blank
  sec
  sbc #1
  jmp @go
: and #3
  cmp #3
  beq @no
  lda blank
  clc
  adc #1
@go:
  ; A = the new gap slot
  tay
  ldx blank
  stx slot
  lda board,y
  sta board,x
  sta piece
  lda #GAP
  sta board,y
  sty blank
  sec
  rts
@no:
  clc
  rts
.endproc

.proc play_frame
  lda dirty
  beq :+
  jsr draw_numbers
  ; the clock
: dec frames
  bne @pad
  lda #60
  sta frames
  dec time
  lda #1
  sta dirty
  lda time
  bne :+
  jmp game_over
: cmp #11
  bcs @pad
  lda #SFX_TICK
  jsr sfx_play
@pad:
  ; a direction slides the piece beside the gap into it (the gap moves the other way)
  lda pad_pressed
  ldx #DIR_LEFT          ; RIGHT: the piece left of the gap moves right
  lsr a
  bcs @try
  ldx #DIR_RIGHT         ; LEFT
  lsr a
  bcs @try
  ldx #DIR_UP            ; DOWN: the piece above the gap moves down
  lsr a
  bcs @try
  ldx #DIR_DOWN          ; UP
  lsr a
  bcc @done
@try:
  txa
  jsr move_gap
  bcs @moved
  lda #SFX_BUMP
  jmp sfx_play
@moved:
  ; the piece into the old gap, the gap into its slot
  jsr queue_piece
  lda blank
  sta slot
  lda #GAP
  sta piece
  jsr queue_piece
  lda #SFX_SLIDE
  jsr sfx_play
  inc moves
  bne :+
  inc moves+1
: lda #1
  sta dirty
  ; whole again?
  ldx #15
: txa
  cmp board,x
  bne @done
  dex
  bpl :-
  jmp solved
@done:
  rts
.endproc

; START in play pauses and resumes. Returns with Z clear while paused.
pause_check_at NT_ADDR(0, 13, 20)

; The last slide has already queued its pieces and numbers this frame: the rest of the
; picture's end comes over the next frames (solved_frame), so that no frame queues more than
; fits into one vertical blank.
.proc solved
  lda #ST_SOLVED
  sta state
  lda #SFX_SOLVE
  jsr sfx_play
  lda #1
  jsr dmc_play
  ; score: 5 a second left + 50 a round
  lda time
  ldx #5
: pha
  jsr add_score
  pla
  dex
  bne :-
  ldx round
: lda #50
  jsr add_score
  dex
  bne :-
  lda #SOLVED_FRAMES
  sta timer
  rts
.endproc
SOLVED_FRAMES = 150
txt_whole: .byte "      WELL DONE!         ", 0
txt_next:  .byte "   NEXT PICTURE COMING   ", 0

; A = points. Keeps X.
.proc add_score
  clc
  adc score
  sta score
  bcc :+
  inc score+1
: rts
.endproc

; One update a frame: the missing piece drops in with the new score, then the two lines.
.proc solved_frame
  dec timer
  bne :+
  jmp next_round
: lda timer
  cmp #SOLVED_FRAMES - 1
  bne :+
  lda #15
  sta slot
  sta piece
  jsr queue_piece
  jmp draw_numbers
: cmp #SOLVED_FRAMES - 2
  bne :+
  print_at NT_ADDR(0, 4, 22), txt_whole
  rts
: cmp #SOLVED_FRAMES - 3
  bne :+
  print_at NT_ADDR(0, 4, 24), txt_next
: rts
.endproc

.proc game_over
  lda #ST_OVER
  sta state
  lda #SFX_OVER
  jsr sfx_play
  lda #0
  jsr dmc_play
  lda #2
  jsr music_play
  jsr draw_numbers
  lda score
  ldy score+1
  jsr best_update
  print_at NT_ADDR(0, 4, 22), txt_over
  print_at NT_ADDR(0, 4, 24), txt_blank2
  lda #90
  sta timer
  rts
.endproc
txt_over:   .byte "   TIME IS UP! GAME OVER ", 0
txt_blank2: .byte "                       ", 0

.proc over_frame
  lda timer
  beq :+
  dec timer
  cmp #1
  bne @wait
  print_at NT_ADDR(0, 10, 24), txt_start
@wait:
  rts
: lda pad_pressed
  and #BTN_START
  beq :+
  jmp show_title
: rts
.endproc

.proc draw_numbers
  lda #0
  sta dirty
  lda round
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 8, 2)
  ldx #<NT_ADDR(0, 8, 2)
  ldy #2
  jsr print_dec
  lda score
  ldx score+1
  jsr num_to_dec
  lda #>NT_ADDR(0, 22, 2)
  ldx #<NT_ADDR(0, 22, 2)
  ldy #5
  jsr print_dec
  lda time
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 7, 4)
  ldx #<NT_ADDR(0, 7, 4)
  ldy #3
  jsr print_dec
  lda moves
  ldx moves+1
  jsr num_to_dec
  lda #>NT_ADDR(0, 22, 4)
  ldx #<NT_ADDR(0, 22, 4)
  ldy #4
  jmp print_dec
.endproc

palette:
  ; background: text, the picture (set per picture), -, -
  .byte $0F, $00, $10, $30,  $0F, $12, $27, $38,  $0F, $00, $10, $30,  $0F, $00, $10, $30
  .byte $0F, $00, $10, $30,  $0F, $00, $10, $30,  $0F, $00, $10, $30,  $0F, $00, $10, $30

; ---- sound -----------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:                 ; channel, priority, stream
  .byte 1, 2
  .addr sfx_slide
  .byte 1, 1
  .addr sfx_bump
  .byte 0, 4
  .addr sfx_solve
  .byte 1, 3
  .addr sfx_start
  .byte 3, 2
  .addr sfx_tick
  .byte 1, 5
  .addr sfx_over

sfx_slide: .byte INS+3, DUR+2, A5, E6, SEND
sfx_bump:  .byte INS+9, DUR+4, C3, SEND
sfx_solve: .byte INS+4, DUR+5, C5, E5, G5, C6, G5, C6, DUR+20, E6, SEND
sfx_start: .byte INS+3, DUR+3, E5, A5, DUR+8, E6, SEND
sfx_tick:  .byte INS+5, DUR+3, $10, SEND
sfx_over:  .byte INS+4, SLIDE, 5, DUR+40, C5, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: a calm waltz in F.
title_sq1:
  .byte INS+1
  .byte DUR+24, F5, DUR+12, A5, DUR+36, C6, DUR+24, As5, DUR+12, A5, DUR+36, G5
  .byte DUR+24, E5, DUR+12, G5, DUR+36, As5, DUR+24, A5, DUR+12, G5, DUR+36, F5
  s_jump title_sq1
title_sq2:
  .byte INS+2, DUR+12
  .byte REST, A4, C5, REST, A4, C5, REST, As4, D5, REST, As4, D5
  .byte REST, G4, C5, REST, G4, As4, REST, A4, C5, REST, A4, C5
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+12
  .byte F3, REST, REST, F3, REST, REST, As2, REST, REST, C3, REST, REST
  .byte C3, REST, REST, C3, REST, REST, F3, REST, REST, F3, REST, REST
  s_jump title_tri
title_noise:
  .byte DUR+12
  .byte DMCX+0, INS+5, $03, INS+5, $05, INS+5, $05
  s_jump title_noise

; In play: a thoughtful walking tune in A minor.
play_sq1:
  .byte INS+8
  .byte DUR+16, A4, C5, E5, D5, DUR+32, C5, DUR+16, B4, REST
  .byte DUR+16, F4, A4, C5, B4, DUR+32, A4, DUR+16, Gs4, REST
  s_jump play_sq1
play_sq2:
  .byte INS+13, DUR+8
  .byte REST, E4, REST, E4, REST, F4, REST, F4, REST, E4, REST, E4, REST, D4, REST, D4
  .byte REST, C4, REST, C4, REST, D4, REST, D4, REST, C4, REST, C4, REST, B3, REST, B3
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+8
  .byte A2, E3, A2, E3, D3, A3, D3, A3, A2, E3, A2, E3, E2, B2, E2, B2
  .byte F2, C3, F2, C3, D2, A2, D2, A2, E2, B2, E2, B2, E2, Gs2, E2, B2
  s_jump play_tri
play_noise:
  .byte DUR+8
  .byte DMCX+0, INS+5, $03, INS+5, $04, INS+5, $04, DMCX+1, INS+6, $08, INS+5, $04, INS+5, $04, INS+5, $04
  s_jump play_noise

over_sq1: .byte INS+1, DUR+12, E5, C5, A4, DUR+40, Gs4, SEND
over_tri: .byte INS+15, DUR+12, A3, F3, D3, DUR+40, E3, SEND

; ---- bank 1: font and frame tiles (the pictures are in pictures.s) ---------------------------
.segment "ART"
art:
  tile_solid 0                                  ; $00 blank
  ; $01 frame: a bevelled bar
  tile "33333333", "32222221", "32111121", "32133121", "32133121", "32111121", "32222221", "11111111"
  ; $02 the gap: dark with a faint grid
  tile "........", ".1......", "........", "...1....", "........", ".....1..", "........", ".......1"
  .res $20 * 16 - (* - art), 0
  .include "font.inc"                           ; $20-$5F
