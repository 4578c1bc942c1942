; Hiss: steer a growing snake to the apples in a walled garden; each apple makes it longer,
; every five apples the level rises and it moves faster. Mapper 5 (MMC5): all code and data
; sit in the last 8 KiB program page, which the board maps at $E000-$FFFF from power-on.
.include "octo.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len

.segment "HEADER"
  .byte "NES", $1A
  .byte 1                ; 1 x 16 KiB program ROM (only its last 8 KiB page is used)
  .byte 1                ; 1 x 8 KiB pattern ROM
  .byte $53              ; mapper 5 (low nibble 5 in bits 4-7), vertical mirroring, battery
  .byte $00
  .res 8, 0

ST_TITLE = 0
ST_PLAY  = 1
ST_OVER  = 2

LEFT_COL  = 1            ; first column inside the walls
RIGHT_COL = 30
TOP_ROW   = 5
BOT_ROW   = 27

T_WALL  = $01
T_BODY  = $02
T_HEAD  = $03            ; $03-$06: head looking up, down, left, right
T_GRASS = $07
T_TAIL  = $08

DIR_UP = 0
DIR_DOWN = 1
DIR_LEFT = 2
DIR_RIGHT = 3

SFX_EAT   = 0
SFX_TURN  = 1
SFX_LEVEL = 2
SFX_DIE   = 3
SFX_START = 4
SFX_CRASH = 5

.segment "ZEROPAGE"
state:    .res 1
dir:      .res 1
next_dir: .res 1
head:     .res 1         ; ring-buffer index of the head
tail:     .res 1         ; ring-buffer index of the tail end
grow:     .res 1         ; segments still to add
delay:    .res 1         ; frames per step
timer:    .res 1
food_x:   .res 1
food_y:   .res 1
score:    .res 2
level:    .res 1
eaten:    .res 1         ; apples in this level
nx:       .res 1
ny:       .res 1
cell_hi:  .res 1
cell_lo:  .res 1
flash:    .res 1

.segment "BSS"
seg_x:    .res 256
seg_y:    .res 256
occupied: .res 32 * 4    ; one bit per cell, 4 bytes a row

.segment "CODE"

; MMC5 set-up: 8 KiB program pages with the last ROM page at $E000, 1 KiB pattern pages
; 0-7 in order, work RAM page 0 at $6000 and writable (the best score lives there), expansion
; RAM as plain RAM, vertical name tables.
.proc game_boot
  lda #3
  sta $5100
  sta $5101
  lda #$FF
  sta $5117
  lda #2
  sta $5102              ; work RAM unlocked: $5102 = 2 and $5103 = 1
  lsr a
  sta $5103
  lda #0
  sta $5113
  sta $5130
  lda #2
  sta $5104
  lda #$44
  sta $5105
  ldx #7
: txa
  sta $5120,x
  dex
  bpl :-
  ldx #3
: txa
  sta $5128,x
  dex
  bpl :-
  rts
.endproc

empty_hooks nmi, irq

.proc game_main
  jsr best_check          ; the best score kept in battery RAM
  lda #CTRL_NMI | CTRL_SPR_1000
  sta ppu_ctrl
  ld_ptr0 palette
  jsr pal_load
  jsr wait_nmi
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
: jsr over_frame
done:
  jsr draw_food
  jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc

; ---- title ----------------------------------------------------------------------------------
.proc show_title
  jsr ppu_off
  jsr vram_clear_nt
  jsr draw_garden
  ldx #0
@row:
  lda logo_addr_hi,x
  sta PPUADDR
  lda logo_addr_lo,x
  sta PPUADDR
  lda logo_lo,x
  sta ptr0
  lda logo_hi,x
  sta ptr0+1
  txa
  pha
  jsr print_direct
  pla
  tax
  inx
  cpx #5
  bne @row
  ppu_addr NT_ADDR(0, 7, 16)
  ld_ptr0 txt_hint1
  jsr print_direct
  ppu_addr NT_ADDR(0, 7, 18)
  ld_ptr0 txt_hint2
  jsr print_direct
  ppu_addr NT_ADDR(0, 9, 25)
  ld_ptr0 txt_credit
  jsr print_direct
  ppu_addr NT_ADDR(0, 3, 2)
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
  lda #ST_TITLE
  sta state
  lda #0
  sta food_y             ; no apple sprite on the title
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

logo_r0: .byte "b  b bbb bbbb bbbb", 0
logo_r1: .byte "b  b  b  b    b   ", 0
logo_r2: .byte "bbbb  b  bbbb bbbb", 0
logo_r3: .byte "b  b  b     b    b", 0
logo_r4: .byte "b  b bbb bbbb bbbb", 0
logo_lo: .lobytes logo_r0, logo_r1, logo_r2, logo_r3, logo_r4
logo_hi: .hibytes logo_r0, logo_r1, logo_r2, logo_r3, logo_r4
logo_addr_lo: .lobytes NT_ADDR(0,7,8), NT_ADDR(0,7,9), NT_ADDR(0,7,10), NT_ADDR(0,7,11), NT_ADDR(0,7,12)
logo_addr_hi: .hibytes NT_ADDR(0,7,8), NT_ADDR(0,7,9), NT_ADDR(0,7,10), NT_ADDR(0,7,11), NT_ADDR(0,7,12)
txt_hint1:  .byte "EAT APPLES, GROW LONG", 0
txt_hint2:  .byte "MISS WALLS AND TAIL", 0
txt_credit: .byte "OCTOPAD  2026", 0
txt_start:  .byte "PRESS START", 0
txt_blank:  .byte "           ", 0
txt_best:   .byte "BEST ", 0

.proc title_frame
  blink_text_at NT_ADDR(0, 10, 21), txt_start, txt_blank
  ; a little snake head runs round under the logo
  lda nmi_count
  asl a
  sta spr_x
  lda #110
  sta spr_y
  lda #1
  sta spr_tile
  lda #1
  sta spr_attr
  jsr oam_put
  lda pad_pressed
  and #BTN_START
  beq :+
  seed_and_start_sound
  jmp start_game
: rts
.endproc

; Rendering off: grass, the wall round the garden and the score bar labels.
.proc draw_garden
  ppu_addr NT_ADDR(0, 0, TOP_ROW - 1)
  ldy #BOT_ROW - TOP_ROW + 3
@row:
  ldx #32
@col:
  lda #T_GRASS
  cpx #32
  beq @wall
  cpx #1
  beq @wall
  cpy #BOT_ROW - TOP_ROW + 3
  beq @wall
  cpy #1
  bne @put
@wall:
  lda #T_WALL
@put:
  sta PPUDATA
  dex
  bne @col
  dey
  bne @row
  ; attributes: the bar rows (0-3) in palette 1, the garden in palette 0
  ppu_addr $23C0
  lda #$55
  ldx #8
: sta PPUDATA
  dex
  bne :-
  rts
.endproc

; ---- game ----------------------------------------------------------------------------------
.proc start_game
  jsr ppu_off
  jsr vram_clear_nt
  jsr draw_garden
  ppu_addr NT_ADDR(0, 2, 2)
  ld_ptr0 txt_score
  jsr print_direct
  ppu_addr NT_ADDR(0, 20, 2)
  ld_ptr0 txt_level
  jsr print_direct
  ; clear the occupancy bits
  lda #0
  ldx #127
: sta occupied,x
  dex
  bpl :-
  lda #0
  sta score
  sta score+1
  sta eaten
  sta head
  sta tail
  sta flash
  lda #1
  sta level
  lda #9
  sta delay
  sta timer
  lda #DIR_RIGHT
  sta dir
  sta next_dir
  lda #3
  sta grow
  ; the snake starts as one segment in the middle
  lda #8
  sta nx
  lda #16
  sta ny
  jsr add_head_direct
  jsr place_food
  jsr draw_numbers
  lda #ST_PLAY
  sta state
  lda #1
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc
txt_score: .byte "SCORE", 0
txt_level: .byte "LEVEL", 0

; nx, ny: the first segment, written while rendering is off.
.proc add_head_direct
  jsr cell_addr
  bit PPUSTATUS
  lda cell_hi
  sta PPUADDR
  lda cell_lo
  sta PPUADDR
  lda #T_HEAD + DIR_RIGHT
  sta PPUDATA
  jsr occ_set
  ldx head
  lda nx
  sta seg_x,x
  lda ny
  sta seg_y,x
  inc head
  rts
.endproc

.proc play_frame
  ; a new direction (not straight back) takes effect at the next step
  lda pad_pressed
  and #BTN_UP | BTN_DOWN | BTN_LEFT | BTN_RIGHT
  beq @nodir
  ldx #DIR_UP
  and #BTN_UP | BTN_DOWN | BTN_LEFT | BTN_RIGHT
  cmp #BTN_UP
  beq @pick
  ldx #DIR_DOWN
  cmp #BTN_DOWN
  beq @pick
  ldx #DIR_LEFT
  cmp #BTN_LEFT
  beq @pick
  ldx #DIR_RIGHT
  cmp #BTN_RIGHT
  bne @nodir
@pick:
  txa
  eor #1
  cmp dir
  beq @nodir             ; straight back is not allowed
  cpx next_dir
  beq @nodir
  stx next_dir
  lda #SFX_TURN
  jsr sfx_play
@nodir:
  ; A held down doubles the speed
  dec timer
  lda pad_held
  and #BTN_A
  beq :+
  dec timer
: lda timer
  beq @go
  bmi @go
  rts
@go:
  lda delay
  sta timer
  jmp step
.endproc

; One step of the snake.
.proc step
  lda next_dir
  sta dir
  ldx head
  dex
  lda seg_x,x
  sta nx
  lda seg_y,x
  sta ny
  ldy dir
  lda nx
  clc
  adc dx_tab,y
  sta nx
  lda ny
  clc
  adc dy_tab,y
  sta ny
  ; walls
  lda nx
  cmp #LEFT_COL
  bcc @die
  cmp #RIGHT_COL + 1
  bcs @die
  lda ny
  cmp #TOP_ROW
  bcc @die
  cmp #BOT_ROW + 1
  bcs @die
  ; the tail moves away first, unless the snake is growing (it stops at 250 segments, the
  ; ring buffer's size)
  lda grow
  beq @move_tail
  lda head
  sec
  sbc tail
  cmp #250
  bcc :+
  lda #0
  sta grow
  beq @move_tail
: dec grow
  jmp @check
@move_tail:
  jsr drop_tail
@check:
  jsr occ_test
  bne @die
  ; the old head becomes body
  ldx head
  dex
  lda seg_x,x
  sta tmp0
  lda seg_y,x
  sta tmp1
  lda nx
  pha
  lda ny
  pha
  lda tmp0
  sta nx
  lda tmp1
  sta ny
  lda #T_BODY
  jsr put_cell
  pla
  sta ny
  pla
  sta nx
  lda #T_HEAD
  clc
  adc dir
  jsr put_cell
  jsr occ_set
  ldx head
  lda nx
  sta seg_x,x
  lda ny
  sta seg_y,x
  inc head
  ; an apple?
  lda nx
  cmp food_x
  bne @done
  lda ny
  cmp food_y
  bne @done
  jmp eat
@die:
  jmp die
@done:
  rts
.endproc
dx_tab: .byte 0, 0, <-1, 1
dy_tab: .byte <-1, 1, 0, 0

; Removes the last segment (grass again) and marks the new last one as the tail.
.proc drop_tail
  ldx tail
  lda seg_x,x
  sta tmp0
  lda seg_y,x
  sta tmp1
  lda nx
  pha
  lda ny
  pha
  lda tmp0
  sta nx
  lda tmp1
  sta ny
  jsr occ_clear
  lda #T_GRASS
  jsr put_cell
  inc tail
  ldx tail
  inx
  cpx head
  beq :+                 ; keep a one-segment snake's head as it is
  ldx tail
  lda seg_x,x
  sta nx
  lda seg_y,x
  sta ny
  lda #T_TAIL
  jsr put_cell
: pla
  sta ny
  pla
  sta nx
  rts
.endproc

.proc eat
  lda #3
  clc
  adc level
  sta grow
  ; points: 10 x level
  ldx level
: lda score
  clc
  adc #10
  sta score
  bcc :+
  inc score+1
: dex
  bne :--
  lda #SFX_EAT
  jsr sfx_play
  inc eaten
  lda eaten
  cmp #5
  bcc @same
  lda #0
  sta eaten
  inc level
  lda delay
  cmp #3
  beq :+
  dec delay
: lda #SFX_LEVEL
  jsr sfx_play
  lda #1
  jsr dmc_play
  lda #30
  sta flash
@same:
  jsr place_food
  jmp draw_numbers
.endproc

.proc die
  lda #ST_OVER
  sta state
  lda #SFX_DIE
  jsr sfx_play
  lda #SFX_CRASH
  jsr sfx_play
  lda #0
  jsr dmc_play
  lda #2
  jsr music_play
  ; a new best score?
  lda score
  ldy score+1
  jsr best_update
  print_at NT_ADDR(0, 11, 14), txt_over
  lda #90
  sta timer
  rts
.endproc
txt_over: .byte " GAME OVER ", 0

.proc over_frame
  lda timer
  beq :+
  dec timer
  cmp #1
  bne @wait
  print_at NT_ADDR(0, 10, 16), txt_start
@wait:
  rts
: lda pad_pressed
  and #BTN_START
  beq :+
  jmp show_title
: rts
.endproc

; START in play pauses and resumes. Returns with Z clear while paused.
pause_check_at NT_ADDR(0, 13, 2)

; A new apple on a free cell.
.proc place_food
@try:
  lda #RIGHT_COL - LEFT_COL + 1
  jsr rand_range
  clc
  adc #LEFT_COL
  sta food_x
  lda #BOT_ROW - TOP_ROW + 1
  jsr rand_range
  clc
  adc #TOP_ROW
  sta food_y
  lda nx
  pha
  lda ny
  pha
  lda food_x
  sta nx
  lda food_y
  sta ny
  jsr occ_test
  tax
  pla
  sta ny
  pla
  sta nx
  cpx #0
  bne @try
  rts
.endproc

.proc draw_numbers
  lda score
  ldx score+1
  jsr num_to_dec
  lda #>NT_ADDR(0, 8, 2)
  ldx #<NT_ADDR(0, 8, 2)
  ldy #5
  jsr print_dec
  lda level
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 26, 2)
  ldx #<NT_ADDR(0, 26, 2)
  ldy #2
  jmp print_dec
.endproc

; The apple as a sprite (it bobs; it flashes after a level-up).
.proc draw_food
  lda food_y
  beq @none
  lda flash
  beq :+
  dec flash
  and #4
  bne @none
: lda food_x
  asl a
  asl a
  asl a
  sta spr_x
  lda food_y
  asl a
  asl a
  asl a
  sta spr_y
  lda nmi_count
  and #$10
  beq :+
  dec spr_y
: dec spr_y
  lda #0
  sta spr_tile
  sta spr_attr
  jmp oam_put
@none:
  rts
.endproc

; ---- cells ---------------------------------------------------------------------------------
; nx, ny -> cell_hi:cell_lo, the name-table address.
.proc cell_addr
  lda ny
  lsr a
  lsr a
  lsr a
  ora #$20
  sta cell_hi
  lda ny
  asl a
  asl a
  asl a
  asl a
  asl a
  ora nx
  sta cell_lo
  rts
.endproc

; A = tile: queues it for cell nx, ny.
.proc put_cell
  pha
  jsr cell_addr
  lda cell_hi
  ldx cell_lo
  ldy #1
  jsr vram_hdr
  pla
  jmp vram_byte
.endproc

; X = byte index into occupied, A = bit mask for cell nx, ny.
.proc occ_index
  lda ny
  asl a
  asl a
  sta tmp0
  lda nx
  lsr a
  lsr a
  lsr a
  ora tmp0
  tax
  lda nx
  and #7
  tay
  lda bit_tab,y
  rts
.endproc
bit_tab: .byte $80, $40, $20, $10, $08, $04, $02, $01

.proc occ_set
  jsr occ_index
  ora occupied,x
  sta occupied,x
  rts
.endproc

.proc occ_clear
  jsr occ_index
  eor #$FF
  and occupied,x
  sta occupied,x
  rts
.endproc

; A != 0 (and Z clear) when cell nx, ny holds the snake.
.proc occ_test
  jsr occ_index
  and occupied,x
  rts
.endproc

palette:
  ; background: garden (grass, wall and snake), bar text, -, -
  .byte $09, $19, $27, $38,  $09, $1A, $0F, $30,  $09, $16, $27, $30,  $09, $11, $21, $30
  ; sprites: apple (red, leaf green, shine), head on the title
  .byte $09, $16, $2A, $30,  $09, $27, $38, $0F,  $09, $11, $21, $30,  $09, $16, $26, $30

; ---- sound -----------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:                 ; channel, priority, stream
  .byte 1, 2
  .addr sfx_eat
  .byte 1, 1
  .addr sfx_turn
  .byte 0, 4
  .addr sfx_level
  .byte 1, 5
  .addr sfx_die
  .byte 1, 3
  .addr sfx_start
  .byte 3, 5
  .addr sfx_crash

sfx_eat:   .byte INS+3, DUR+2, G5, C6, E6, DUR+4, G6, SEND
sfx_turn:  .byte INS+13, DUR+2, C7, SEND
sfx_level: .byte INS+4, DUR+4, C5, E5, G5, C6, E6, DUR+12, G6, SEND
sfx_die:   .byte INS+4, SLIDE, 8, DUR+40, A4, SEND
sfx_start: .byte INS+3, DUR+3, E5, G5, C6, DUR+8, E6, SEND
sfx_crash: .byte INS+11, DUR+30, $0D, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: a sly tune in D minor over a walking bass.
title_sq1:
  .byte INS+1
  .byte DUR+12, D5, F5, DUR+6, A5, G5, DUR+12, F5, E5, DUR+24, D5
  .byte DUR+12, A4, D5, DUR+6, F5, E5, DUR+12, D5, Cs5, DUR+24, A4
  .byte DUR+12, D5, F5, DUR+6, A5, As5, DUR+12, A5, G5, DUR+12, F5, E5
  .byte DUR+6, F5, E5, D5, E5, DUR+12, Cs5, E5, DUR+24, D5, REST
  s_jump title_sq1
title_sq2:
  .byte INS+2, DUR+6
  .byte D4, F4, A4, F4, D4, F4, A4, F4, D4, F4, A4, F4, D4, F4, A4, F4
  .byte A3, Cs4, E4, Cs4, A3, Cs4, E4, Cs4, A3, Cs4, E4, Cs4, A3, Cs4, E4, Cs4
  .byte As3, D4, F4, D4, As3, D4, F4, D4, G3, As3, D4, As3, G3, As3, D4, As3
  .byte A3, Cs4, E4, Cs4, A3, Cs4, E4, Cs4, D4, F4, A4, F4, D4, F4, A4, F4
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+12
  .byte D3, F3, A3, F3, D3, E3, F3, A3
  .byte A2, Cs3, E3, Cs3, A2, B2, Cs3, E3
  .byte As2, D3, F3, D3, G2, As2, D3, G3
  .byte A2, Cs3, E3, A3, D3, A3, D3, D3
  s_jump title_tri
title_noise:
  .byte DUR+6
  .byte DMCX+0, INS+5, $01, INS+5, $02, INS+6, $07, INS+5, $02
  s_jump title_noise

; In play: a light loop, with soft offbeat chords on the second square.
play_sq1:
  .byte INS+8
  .byte DUR+12, D5, REST, F5, REST, DUR+6, E5, D5, DUR+12, A4, REST, REST
  .byte DUR+12, C5, REST, E5, REST, DUR+6, D5, C5, DUR+12, G4, REST, REST
  s_jump play_sq1
play_sq2:
  .byte INS+13, DUR+12
  .byte REST, A4, REST, F4, REST, A4, REST, G4
  .byte REST, G4, REST, E4, REST, G4, REST, E4
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+12
  .byte D3, A3, D3, A3, D3, A3, C3, G3
  .byte C3, G3, C3, G3, C3, G3, A2, A3
  s_jump play_tri
play_noise:
  .byte DUR+6
  .byte DMCX+0, INS+5, $02, INS+5, $02, INS+6, $08, INS+5, $02
  .byte INS+5, $02, INS+5, $02, INS+6, $08, INS+5, $02
  s_jump play_noise

over_sq1: .byte INS+1, DUR+10, A4, Gs4, G4, DUR+40, Fs4, SEND
over_tri: .byte INS+15, DUR+10, D3, Cs3, C3, DUR+40, B2, SEND

; ---- pattern ROM -------------------------------------------------------------------------------
.segment "CHR"
bg:
  tile_solid 0                                  ; $00 blank
  ; $01 wall: stone blocks
  tile "33333332", "32222221", "32222221", "21111111", "33323333", "22212222", "22212222", "11111111"
  ; $02 body: round scaly segment
  tile "........", ".222222.", "23322232", "23222322", "22232332", "22323222", ".222222.", "........"
  ; $03-$06 head up, down, left, right
  tile "..2222..", ".232232.", "22322322", "22222222", "23222232", "22222222", ".222222.", "........"
  tile "........", ".222222.", "22222222", "23222232", "22222222", "22322322", ".232232.", "..2222.."
  tile "..2222..", ".2222222", "23222222", "22222222", "22222222", "23222222", ".2222222", "..2222.."
  tile "..2222..", "2222222.", "22222232", "22222222", "22222222", "22222232", "2222222.", "..2222.."
  ; $07 grass with a few blades
  tile "........", "......1.", "..1.....", "........", ".....1..", ".1......", "........", "...1...."
  ; $08 tail tip
  tile "........", "........", "..2222..", ".233222.", ".222232.", "..2222..", "........", "........"
  .res $20 * 16 - (* - bg), 0
  .include "font.inc"                           ; $20-$5F
  tile_solid 0                                  ; $60
  tile "33333332", "32222221", "32222221", "32222221", "32222221", "32222221", "32222221", "21111111" ; $61 'a'
  ; $62 'b': logo scale
  tile ".222222.", "23333332", "23322222", "23222222", "22222222", "22222222", "22222221", ".111111."
  .res $1000 - (* - bg), 0
spr:
  ; $00 apple
  tile "....2...", "...2....", ".11211..", "1131111.", "1311111.", "1111111.", "111111..", ".1111..."
  ; $01 snake head (title)
  tile "..1111..", ".121121.", "11211211", "11111111", "12111121", "11111111", ".111111.", "........"
  .res $2000 - (* - bg), 0
