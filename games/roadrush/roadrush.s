; Road Rush: a top-down dodger. Steer between the lanes, pass the traffic, keep going as the
; road gets faster. A for turbo (double points), B to brake. Three cars. Mapper 3 (CNROM):
; the road rolls by switching between eight pattern banks, each drawing the road two pixels
; further down.
.include "octo.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len

.segment "HEADER"
  .byte "NES", $1A
  .byte 2                ; 2 x 16 KiB program ROM
  .byte 8                ; 8 x 8 KiB pattern ROM
  .byte $33              ; mapper 3, vertical mirroring, battery
  .byte $00
  .res 8, 0

ST_TITLE = 0
ST_PLAY  = 1
ST_OVER  = 2

ROAD_L = 64              ; leftmost x of a car on the road
ROAD_R = 176
CAR_Y  = 184
MAX_CARS = 5
MAX_TREES = 4
SPEED0 = $0200
SPEED_MAX = $0500
TURBO_MAX = $0600        ; top speed with turbo, 6 pixels a frame

SFX_CRASH = 0
SFX_START = 1
SFX_PASS  = 2
SFX_TURBO = 3
SFX_SKID  = 4

.segment "ZEROPAGE"
state:    .res 1
road:     .res 2         ; road position, 8.8 pixels (its low bits pick the bank)
speed:    .res 2         ; base speed, 8.8 pixels per frame
cur_speed: .res 2        ; speed this frame (turbo, brake, crash)
px:       .res 1
lives:    .res 1
crash_t:  .res 1
score:    .res 2
score_sub: .res 1
spawn_t:  .res 1
bank:     .res 1
score_dirty: .res 1
over_t:   .res 1
i_tmp:    .res 1
turbo:    .res 1

.segment "BSS"
car_y:    .res MAX_CARS  ; $FF = free
car_ys:   .res MAX_CARS  ; fraction
car_x:    .res MAX_CARS
car_v:    .res MAX_CARS  ; own speed, 1/16 pixel per frame
car_pal:  .res MAX_CARS
car_shift: .res MAX_CARS ; lane change: signed pixels per frame for a while
tree_x:   .res MAX_TREES
tree_y:   .res MAX_TREES

.segment "GAMECODE"

empty_hooks boot

; The bank switch happens in vblank so the road never tears. CNROM has bus conflicts: the
; value is written over a ROM byte that holds the same value.
.proc game_nmi
  ldy bank
  lda bank_table,y
  sta bank_table,y
  rts
.endproc
bank_table: .byte 0, 1, 2, 3, 4, 5, 6, 7

empty_hooks irq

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
  jsr play_frame
  jmp done
: jsr over_frame
done:
  jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc

; Rendering off: the road over the whole screen and the panel on top.
.proc draw_road
  jsr vram_clear_nt
  ppu_addr NT_ADDR(0, 0, 4)
  ldy #26
  lda #0
  sta tmp0               ; 0: top halves of the road pictures, 8: bottom halves
@row:
  ldx #0
: lda road_row,x
  clc
  adc tmp0
  sta PPUDATA
  inx
  cpx #32
  bne :-
  lda tmp0
  eor #8
  sta tmp0
  dey
  bne @row
  ppu_addr NT_ADDR(0, 0, 0)
  lda #0
  ldx #128
: sta PPUDATA
  dex
  bne :-
  ppu_addr $23C0
  lda #$FF
  ldx #8
: sta PPUDATA
  dex
  bne :-
  ldy #7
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
.endproc
road_row: .byte 1,2,1,1,2,1, 3,3, 5,5,5,5, 6,5,5,5, 6,5,5,5, 6,5,5,5, 4,4, 1,2,1,1,2,1
attr_row: .byte $00, $88, $55, $55, $55, $55, $22, $00

.proc show_title
  jsr ppu_off
  jsr draw_road
  ld_ptr0 title_rows
  jsr draw_rows
  ppu_addr NT_ADDR(0, 1, 1)
  ld_ptr0 txt_panel
  jsr print_direct
  lda #ST_TITLE
  sta state
  lda #3
  sta lives
  lda #<SPEED0
  sta cur_speed
  lda #>SPEED0
  sta cur_speed+1
  jsr reset_objects
  lda #0
  jsr music_play
  lda #1
  sta score_dirty
  lda #MASK_ON
  jmp ppu_on
.endproc

; Rendering off: rows of (address, zero-terminated text) from ptr0, ended by a zero byte.
.proc draw_rows
  ldy #0
@entry:
  lda (ptr0),y
  beq @done
  bit PPUSTATUS
  sta PPUADDR
  iny
  lda (ptr0),y
  sta PPUADDR
  iny
@char:
  lda (ptr0),y
  iny
  cmp #0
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
title_rows:
  at 8, 7,   "aaa  aa   a  aa "
  at 8, 8,   "a a a  a a a a a"
  at 8, 9,   "aa  a  a aaa a a"
  at 8, 10,  "a a  aa  a a aa "
  at 8, 12,  "aaa a a  aa a a"
  at 8, 13,  "a a a a a   a a"
  at 8, 14,  "aa  a a  a  aaa"
  at 8, 15,  "a a  a  aa  a a"
  at 9, 19,  "DODGE THE CARS"
  at 9, 21,  "A TURBO B BRAKE"
  at 10, 26, "OCTOPAD 2026"
  .byte 0
txt_panel: .byte "SCORE 00000 CARS 3  BEST 00000", 0

.proc reset_objects
  ldx #MAX_CARS - 1
  lda #$FF
: sta car_y,x
  dex
  bpl :-
  ldx #MAX_TREES - 1
: txa
  asl a
  asl a
  asl a
  asl a
  asl a
  asl a
  adc #20
  sta tree_y,x
  lda tree_side,x
  sta tree_x,x
  dex
  bpl :-
  rts
tree_side: .byte 8, 216, 24, 232
.endproc

.proc title_frame
  jsr roll
  jsr move_trees
  jsr draw_panel
  jsr draw_trees
  blink_text_at NT_ADDR(0, 10, 23), txt_start, txt_blank
  lda pad_pressed
  and #BTN_START
  beq :+
  seed_and_start_sound
  jmp start_game
: rts
.endproc
txt_start: .byte "PRESS START", 0
txt_blank: .byte "           ", 0

.proc start_game
  jsr ppu_off
  jsr draw_road
  ppu_addr NT_ADDR(0, 1, 1)
  ld_ptr0 txt_panel
  jsr print_direct
  jsr reset_objects
  lda #0
  sta score
  sta paused
  sta score+1
  sta score_sub
  sta crash_t
  lda #<SPEED0
  sta speed
  lda #>SPEED0
  sta speed+1
  lda #3
  sta lives
  lda #104
  sta px
  lda #40
  sta spawn_t
  lda #1
  sta score_dirty
  lda #ST_PLAY
  sta state
  lda #1
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

; Road forward by cur_speed; bank = (road / 2) mod 8.
.proc roll
  clc
  lda road
  adc cur_speed
  sta road
  lda road+1
  adc cur_speed+1
  sta road+1
  lsr a
  and #7
  sta bank
  rts
.endproc

; START in play pauses and resumes. Returns with Z clear while paused.
.proc pause_check
  lda pad_pressed
  and #BTN_START
  beq @same
  lda paused
  eor #1
  sta paused
  bne @on
  print_at NT_ADDR(0, 11, 2), txt_unpaused
  jmp @same
@on:
  print_at NT_ADDR(0, 11, 2), txt_paused
@same:
  lda paused
  rts
.endproc
txt_paused:   .byte "  PAUSED  ", 0
txt_unpaused: .byte "          ", 0
.segment "ZEROPAGE"
paused: .res 1
.segment "GAMECODE"

.proc play_frame
  jsr pause_check
  beq @run
  jsr draw_panel
  jmp draw_objects
@run:
  ; speed: turbo, brake, crash
  lda speed
  sta cur_speed
  lda speed+1
  sta cur_speed+1
  lda #0
  sta turbo
  lda crash_t
  beq @control
  dec crash_t
  lsr cur_speed+1
  ror cur_speed
  lsr cur_speed+1
  ror cur_speed
  jmp @steer_done
@control:
  lda pad_held
  and #BTN_A
  beq :+
  lda #1
  sta turbo
  lda cur_speed+1
  lsr a
  sta tmp0
  lda cur_speed
  ror a
  clc
  adc cur_speed
  sta cur_speed
  lda tmp0
  adc cur_speed+1
  sta cur_speed+1
  cmp #>TURBO_MAX        ; (the road's pictures go round every 16 pixels: it must
  bcc :+                 ; move less than 8 a frame to look as if it runs forward)
  lda #>TURBO_MAX
  sta cur_speed+1
  lda #0
  sta cur_speed
: lda pad_pressed
  and #BTN_A
  beq :+
  lda #SFX_TURBO
  jsr sfx_play
: lda pad_held
  and #BTN_B
  beq :+
  lsr cur_speed+1
  ror cur_speed
  lda pad_pressed
  and #BTN_B
  beq :+
  lda #SFX_SKID
  jsr sfx_play
: ; steering
  lda pad_held
  and #BTN_LEFT
  beq :+
  lda px
  cmp #ROAD_L + 2
  bcc :+
  sbc #2
  sta px
: lda pad_held
  and #BTN_RIGHT
  beq @steer_done
  lda px
  cmp #ROAD_R - 1
  bcs @steer_done
  adc #2
  sta px
@steer_done:
  jsr roll
  jsr count_score
  jsr move_trees
  jsr spawn_cars
  jsr move_cars
  jsr draw_panel
  jmp draw_objects
.endproc

; Points for distance: one per 16 pixels, two with turbo; the base speed rises as you go.
.proc count_score
  lda road+1
  lsr a
  lsr a
  lsr a
  lsr a
  cmp score_sub
  beq @done
  sta score_sub
  lda turbo
  clc
  adc #1
  adc score
  sta score
  bcc :+
  inc score+1
  bne :+
  lda #$FF               ; the top: the score holds there
  sta score
  sta score+1
: lda #1
  sta score_dirty
  ; faster every 64 points
  lda score
  and #$3F
  cmp #2
  bcs @done
  lda speed+1
  cmp #>SPEED_MAX
  bcs @done
  lda speed
  clc
  adc #$10
  sta speed
  bcc @done
  inc speed+1
@done:
  rts
.endproc

.proc move_trees
  ldx #MAX_TREES - 1
@each:
  lda tree_y,x
  clc
  adc cur_speed+1
  cmp #236
  bcc :+
  lda #28
: sta tree_y,x
  dex
  bpl @each
  rts
.endproc

; New traffic in a random lane; more often as the road gets faster.
.proc spawn_cars
  dec spawn_t
  bne @done
  lda #48                ; 48 - 6 * speed frames, plus up to 20
  sec
  sbc speed+1
  sbc speed+1
  sbc speed+1
  sbc speed+1
  sbc speed+1
  sbc speed+1
  sta spawn_t
  lda #20
  jsr rand_range
  clc
  adc spawn_t
  sta spawn_t
  ldx #MAX_CARS - 1
@find:
  lda car_y,x
  cmp #$FF
  beq @free
  dex
  bpl @find
@done:
  rts
@free:
  ; a lane, give or take a few pixels: no gap between lanes is safe for long
  lda #4
  jsr rand_range
  tay
  lda #17
  jsr rand_range
  clc
  adc lane_x,y
  sec
  sbc #8
  sta car_x,x
  lda #24
  sta car_y,x
  lda #0
  sta car_ys,x
  sta car_shift,x
  lda #16
  jsr rand_range
  clc
  adc #8
  sta car_v,x            ; 0.5 to 1.5 pixels per frame of their own
  lda #2
  jsr rand_range
  clc
  adc #1
  sta car_pal,x          ; sprite palette 1 or 2 (3 is the trees')
  rts
.endproc
lane_x: .byte 72, 104, 136, 168

.proc move_cars
  ldx #MAX_CARS - 1
@each:
  lda car_y,x
  cmp #$FF
  bne :+
  jmp @next
: ; down by (road speed - own speed): own speed is in 1/16 pixels
  lda car_v,x
  asl a
  asl a
  asl a
  asl a
  sta tmp0               ; own speed * 16 as 8.8 fraction... (1/16 px = 16/256)
  lda #0
  sta tmp1
  lda car_v,x
  lsr a
  lsr a
  lsr a
  lsr a
  sta tmp1
  sec
  lda cur_speed
  sbc tmp0
  sta tmp0
  lda cur_speed+1
  sbc tmp1
  sta tmp1
  clc
  lda car_ys,x
  adc tmp0
  sta car_ys,x
  lda car_y,x
  adc tmp1
  sta car_y,x
  cmp #240
  bcc :+
  lda #$FF
  sta car_y,x
  lda #SFX_PASS
  jsr sfx_play
  jmp @next
  ; now and then a car changes lane
: lda car_shift,x
  bne @shifting
  lda car_y,x
  cmp #100
  bne @collide
  jsr rand8
  and #3
  bne @collide
  lda car_x,x
  cmp #120
  lda #1
  bcc :+
  lda #$FF
: sta car_shift,x
  lda #32
  sta lane_t,x
@shifting:
  lda car_x,x
  clc
  adc car_shift,x
  sta car_x,x
  dec lane_t,x
  bne @collide
  lda #0
  sta car_shift,x
@collide:
  lda crash_t
  bne @next
  lda car_x,x
  sec
  sbc px
  clc
  adc #13
  cmp #26
  bcs @next
  lda car_y,x
  sec
  sbc #CAR_Y
  clc
  adc #20
  cmp #40
  bcs @next
  jsr crash
@next:
  dex
  bmi :+
  jmp @each
: rts
.endproc
.segment "BSS"
lane_t: .res MAX_CARS
.segment "GAMECODE"

; X = the car hit: it is thrown off; the player slows down, a car is lost.
.proc crash
  lda #$FF
  sta car_y,x
  lda #90
  sta crash_t
  lda #SFX_CRASH
  jsr sfx_play
  lda #0
  jsr dmc_play
  lda #1
  sta score_dirty
  dec lives
  bne @done
  lda #ST_OVER
  sta state
  lda #150
  sta over_t
  lda #2
  jsr music_play
  lda score
  ldy score+1
  jsr best_update
  stx i_tmp
  print_at NT_ADDR(0, 11, 2), txt_over
  ldx i_tmp
@done:
  rts
.endproc
txt_over: .byte "GAME  OVER", 0

.proc over_frame
  lda #0
  sta cur_speed
  sta cur_speed+1
  jsr draw_panel
  jsr draw_objects
  lda over_t
  beq :+
  dec over_t
  rts
: lda pad_pressed
  and #BTN_START
  beq :+
  jmp show_title
: rts
.endproc

.proc draw_panel
  lda score_dirty
  beq @done
  lda #0
  sta score_dirty
  lda score
  ldx score+1
  jsr num_to_dec
  lda #>NT_ADDR(0, 7, 1)
  ldx #<NT_ADDR(0, 7, 1)
  ldy #5
  jsr print_dec
  lda lives
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 18, 1)
  ldx #<NT_ADDR(0, 18, 1)
  ldy #1
  jsr print_dec
  lda best
  ldx best+1
  jsr num_to_dec
  lda #>NT_ADDR(0, 26, 1)
  ldx #<NT_ADDR(0, 26, 1)
  ldy #5
  jsr print_dec
@done:
  rts
.endproc

.proc draw_trees
  ldx #MAX_TREES - 1
@each:
  lda tree_x,x
  sta spr_x
  lda tree_y,x
  sta spr_y
  lda #3
  sta spr_attr
  ld_ptr0 meta_tree
  stx i_tmp
  jsr oam_meta
  ldx i_tmp
  dex
  bpl @each
  rts
.endproc

.proc draw_objects
  ; the player, blinking after a crash
  lda state
  cmp #ST_OVER
  beq @cars
  lda crash_t
  and #4
  bne @cars
  lda px
  sta spr_x
  lda #CAR_Y
  sta spr_y
  lda #0
  sta spr_attr
  ld_ptr0 meta_car
  jsr oam_meta
  lda crash_t
  cmp #70
  bcc @cars
  lda px
  sta spr_x
  lda #CAR_Y - 8
  sta spr_y
  lda #$22
  sta spr_tile
  lda #0
  sta spr_attr
  jsr oam_put
@cars:
  ldx #MAX_CARS - 1
@car:
  lda car_y,x
  cmp #$FF
  beq @ncar
  cmp #32
  bcc @ncar
  sta spr_y
  lda car_x,x
  sta spr_x
  lda car_pal,x
  sta spr_attr
  ld_ptr0 meta_car
  stx i_tmp
  jsr oam_meta
  ldx i_tmp
@ncar:
  dex
  bpl @car
  jmp draw_trees
.endproc

meta_car:  .byte 0,0,$00,0, 8,0,$01,0, 0,8,$10,0, 8,8,$11,0, 0,16,$20,0, 8,16,$21,0, $80
meta_tree: .byte 0,0,$02,0, 8,0,$03,0, 0,8,$12,0, 8,8,$13,0, $80

palette:
  .byte $1A, $1A, $0A, $38,  $1A, $00, $10, $30,  $1A, $00, $16, $30,  $1A, $0F, $0F, $30
  .byte $1A, $0F, $16, $21,  $1A, $0F, $12, $31,  $1A, $0F, $28, $21,  $1A, $2A, $09, $07

; ---- sound --------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:
  .byte 3, 5
  .addr sfx_crash
  .byte 1, 4
  .addr sfx_start
  .byte 1, 1
  .addr sfx_pass
  .byte 1, 2
  .addr sfx_turbo
  .byte 3, 2
  .addr sfx_skid

sfx_crash: .byte INS+11, DUR+30, $0E, SEND
sfx_start: .byte INS+3, DUR+8, C5, REST, C5, REST, C5, REST, DUR+16, C6, SEND
sfx_pass:  .byte INS+13, SLIDE, 3, DUR+6, E5, SEND
sfx_turbo: .byte INS+14, SLIDE, <-6, DUR+12, C4, SEND
sfx_skid:  .byte INS+5, DUR+10, $03, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: a rock shuffle in A.
title_sq1:
  .byte INS+1, DUR+6
  .byte A4, REST, Cs5, E5, Fs5, E5, Cs5, REST
  .byte D5, REST, Fs5, A5, B5, A5, Fs5, REST
  .byte E5, REST, Gs5, B5, Cs6, B5, Gs5, E5
  .byte A5, REST, E5, Cs5, DUR+24, A4
  s_jump title_sq1
title_sq2:
  .byte INS+9, DUR+6
  .byte A3, E4, A3, E4, A3, Fs4, A3, E4
  .byte D4, A4, D4, A4, D4, B4, D4, A4
  .byte E4, B4, E4, B4, E4, Cs5, E4, B4
  .byte A3, E4, A3, E4, A3, Fs4, A3, E4
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+12
  .byte A3, A3, A3, A3, D4, D4, D4, D4, E4, E4, E4, E4, A3, A3, A3, A3
  s_jump title_tri
title_noise:
  .byte DUR+6
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01
  .byte DMCX+0, INS+5, $01, DMCX+0, INS+6, $07, INS+5, $01, INS+5, $01
  s_jump title_noise

; In play: engine drone on the triangle under a riff.
play_sq1:
  .byte INS+8, DUR+6
  .byte E5, E5, G5, E5, A5, G5, E5, D5
  .byte E5, E5, G5, E5, B5, A5, G5, A5
  .byte DUR+48, REST, REST
  s_jump play_sq1
; Offbeat stabs over the E riff; effects borrow this channel.
play_sq2:
  .byte INS+2, DUR+6
  .byte REST, B4, REST, E5, REST, B4, REST, D5
  .byte REST, B4, REST, E5, REST, G4, REST, B4
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+6
  .byte E3, E3, E4, E3, E3, E3, D4, E3, E3, E3, E4, E3, G3, G3, A3, B3
  s_jump play_tri
play_noise:
  .byte DUR+6
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01
  s_jump play_noise

over_sq1: .byte INS+1, DUR+8, E5, D5, C5, B4, DUR+40, A4, SEND
over_tri: .byte INS+15, DUR+40, A3, DUR+40, A3, SEND
