; Brickflip: a brick-breaker. Bounce the ball off the paddle into the wall of bricks; grey
; bricks take two hits. Each cleared wall flips the picture to the other screen, where the
; next wall is built, and the ball gets faster. AxROM (mapper 7): the art and the walls live
; in program bank 1 and are copied out with the bank switched; the board's one-screen
; mirroring shows the title on screen A and the walls on screens B, A, B, ... in turn.
.include "octo.inc"
.include "bank32.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len

.segment "HEADER"
  .byte "NES", $1A
  .byte 4                ; 4 x 16 KiB = two 32 KiB program banks
  .byte 0                ; pattern RAM
  .byte $72              ; mapper 7 (low nibble in bits 4-7); one-screen mirroring by the board, battery
  .byte $00
  .res 8, 0

SCREEN_B = $10           ; register bit: show the second screen

ST_TITLE = 0
ST_SERVE = 1             ; the ball rests on the paddle until A
ST_PLAY  = 2
ST_OVER  = 3

BRICK_COLS = 14
BRICK_ROWS = 8
BRICK_TOP  = 4           ; name-table row of the first brick row
BRICK_LEFT = 2           ; name-table column of the first brick
FIELD_L    = 16          ; inside of the walls, in pixels
FIELD_R    = 236         ; last x of the ball's left edge
FIELD_T    = 24
PADDLE_Y   = 208
PADDLE_W   = 32

T_WALL   = $01
T_BRICK  = $02           ; $02/$03 left and right half
T_HARD   = $04           ; $04/$05 two-hit brick
T_CRACK  = $06           ; $06/$07 the two-hit brick after one hit

SFX_PADDLE = 0
SFX_BRICK  = 1
SFX_WALL   = 2
SFX_LOST   = 3
SFX_CLEAR  = 4
SFX_START  = 5
SFX_HARD   = 6

.segment "ZEROPAGE"
state:    .res 1
px:       .res 1         ; paddle left edge
bx:       .res 1         ; ball top-left (4 x 4 pixels)
by:       .res 1
dx:       .res 1         ; 1 right, $FF left
dy:       .res 1         ; 1 down, $FF up
xspd:     .res 1         ; sideways pixels per step, in 256ths
xacc:     .res 1
speed:    .res 1         ; steps per frame
hits:     .res 1         ; paddle hits since the last speed-up
level:    .res 1
lives:    .res 1
left:     .res 1         ; bricks still standing
score:    .res 2
timer:    .res 1
cx:       .res 1
cy:       .res 1
cell:     .res 1         ; brick index being tested
dirty:    .res 1         ; 1 = score/lives line to redraw

.segment "BSS"
bricks:   .res 256       ; the wall being played (BRICK_ROWS x BRICK_COLS, from bank 1)

bank_layout 2            ; bank numbers at $8000, tails at $FE00

.segment "CODE"

empty_hooks boot, nmi, irq

.proc game_main
  bank_start 0
  jsr best_check          ; the best score kept in battery RAM
  lda #CTRL_NMI | CTRL_SPR_1000
  sta ppu_ctrl
  ; the pattern art from bank 1 into pattern RAM
  jsr ppu_off
  ppu_addr $0000
  lda #<art
  sta ptr0
  lda #>art
  sta ptr0+1
  lda #1
  sta bank_sel
  lda #32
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
: cmp #ST_OVER
  bne :+
  jsr over_frame
  jmp done
: jsr pause_check
  bne done
  jsr play_frame
done:
  jsr draw_sprites
  jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc

; ---- title ----------------------------------------------------------------------------------
.proc show_title
  jsr ppu_off
  lda #0                 ; screen A
  sta bank_home
  jsr bank_write
  jsr vram_clear_nt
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
  ppu_addr NT_ADDR(0, 6, 15)
  ld_ptr0 txt_hint1
  jsr print_direct
  ppu_addr NT_ADDR(0, 6, 17)
  ld_ptr0 txt_hint2
  jsr print_direct
  ppu_addr NT_ADDR(0, 9, 26)
  ld_ptr0 txt_credit
  jsr print_direct
  ppu_addr NT_ADDR(0, 11, 3)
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
  ppu_addr NT_ADDR(0, 12, 11)
  ld_ptr0 txt_flip
  jsr print_direct
  ; a row of bricks under the logo (palette 1)
  ppu_addr NT_ADDR(0, 2, 13)
  ldx #BRICK_COLS
: lda #T_BRICK
  sta PPUDATA
  lda #T_BRICK + 1
  sta PPUDATA
  dex
  bne :-
  ppu_addr $23D8
  lda #$05
  ldx #8
: sta PPUDATA
  dex
  bne :-
  lda #ST_TITLE
  sta state
  lda #0
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

logo_r0: .byte "bbb  bbb  bbb  bbb b  b", 0
logo_r1: .byte "b  b b  b  b  b    b b ", 0
logo_r2: .byte "bbb  bbb   b  b    bb  ", 0
logo_r3: .byte "b  b b b   b  b    b b ", 0
logo_r4: .byte "bbb  b  b bbb  bbb b  b", 0
logo_lo: .lobytes logo_r0, logo_r1, logo_r2, logo_r3, logo_r4
logo_hi: .hibytes logo_r0, logo_r1, logo_r2, logo_r3, logo_r4
logo_addr_lo: .lobytes NT_ADDR(0,5,5), NT_ADDR(0,5,6), NT_ADDR(0,5,7), NT_ADDR(0,5,8), NT_ADDR(0,5,9)
logo_addr_hi: .hibytes NT_ADDR(0,5,5), NT_ADDR(0,5,6), NT_ADDR(0,5,7), NT_ADDR(0,5,8), NT_ADDR(0,5,9)
txt_hint1:  .byte "LEFT/RIGHT: PADDLE", 0
txt_hint2:  .byte "A: SERVE THE BALL", 0
txt_credit: .byte "OCTOPAD  2026", 0
txt_start:  .byte "PRESS START", 0
txt_blank:  .byte "           ", 0
txt_best:   .byte "BEST ", 0
txt_flip:   .byte "- FLIP -", 0

.proc title_frame
  blink_text_at NT_ADDR(0, 10, 21), txt_start, txt_blank
  lda pad_pressed
  and #BTN_START
  beq :+
  seed_and_start_sound
  jmp start_game
: rts
.endproc

; ---- game ----------------------------------------------------------------------------------
.proc start_game
  lda #0
  sta score
  sta score+1
  sta level
  lda #3
  sta lives
  lda #1
  jsr music_play
  jmp next_level
.endproc

; Builds the next wall on the other screen and shows it.
.proc next_level
  inc level
  jsr ppu_off
  lda level
  and #1
  beq :+
  lda #SCREEN_B
: sta bank_home
  jsr bank_write
  ; the wall from bank 1: eight layouts, one page each
  lda level
  sec
  sbc #1
  and #7
  clc
  adc #>levels
  sta ptr0+1
  lda #0
  sta ptr0
  sta bank_to_ppu
  lda #<bricks
  sta ptr1
  lda #>bricks
  sta ptr1+1
  lda #1
  sta bank_sel
  sta bank_pages
  jsr bank_copy
  jsr draw_field
  ; faster with every wall
  lda level
  lsr a
  clc
  adc #2
  cmp #5
  bcc :+
  lda #5
: sta speed
  lda #0
  sta hits
  lda #1
  sta dirty
  jsr serve
  lda #MASK_ON
  jmp ppu_on
.endproc

; Rendering off: walls, bricks, attributes and the score line of the current screen.
.proc draw_field
  jsr vram_clear_nt
  ; top wall
  ppu_addr NT_ADDR(0, 1, 2)
  lda #T_WALL
  ldx #30
: sta PPUDATA
  dex
  bne :-
  ; side walls (a column each)
  lda ppu_ctrl
  ora #CTRL_INC32
  sta PPUCTRL
  ppu_addr NT_ADDR(0, 1, 3)
  lda #T_WALL
  ldx #27
: sta PPUDATA
  dex
  bne :-
  ppu_addr NT_ADDR(0, 30, 3)
  lda #T_WALL
  ldx #27
: sta PPUDATA
  dex
  bne :-
  lda ppu_ctrl
  and #<~CTRL_INC32
  sta PPUCTRL
  ; bricks
  lda #0
  sta left
  ldy #0
  ldx #BRICK_TOP
@row:
  stx tmp0
  lda #0
  sta tmp1
  ; name-table address of the row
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
  ora #BRICK_LEFT
  sta PPUADDR
@col:
  lda bricks,y
  beq :+
  inc left
: jsr brick_tile
  sta PPUDATA
  clc
  adc #0
  beq :+
  clc
  adc #1
: sta PPUDATA
  iny
  inc tmp1
  lda tmp1
  cmp #BRICK_COLS
  bne @col
  ldx tmp0
  inx
  cpx #BRICK_TOP + BRICK_ROWS
  bne @row
  ; attributes: brick rows in palettes 1, 3, 2, 1 by pairs, the side walls in palette 0
  ppu_addr $23C8
  ldx #0
: lda wall_attr,x
  sta PPUDATA
  inx
  cpx #16
  bne :-
  ; score line
  ppu_addr NT_ADDR(0, 2, 1)
  ld_ptr0 txt_score
  jsr print_direct
  ppu_addr NT_ADDR(0, 14, 1)
  ld_ptr0 txt_wall
  jsr print_direct
  ppu_addr NT_ADDR(0, 22, 1)
  ld_ptr0 txt_balls
  jsr print_direct
  rts
.endproc
wall_attr:
  .byte $C4, $F5, $F5, $F5, $F5, $F5, $F5, $31
  .byte $48, $5A, $5A, $5A, $5A, $5A, $5A, $12
txt_score: .byte "SCORE", 0
txt_wall:  .byte "WALL", 0
txt_balls: .byte "BALLS", 0

; A = brick type (0-3) -> left tile (0 for none).
.proc brick_tile
  tax
  lda brick_tiles,x
  rts
.endproc
brick_tiles: .byte 0, T_BRICK, T_HARD, T_CRACK

.proc serve
  lda #ST_SERVE
  sta state
  lda #112
  sta px
  lda #$FF
  sta dy
  lda #1
  sta dx
  lda #128
  sta xspd
  lda #0
  sta xacc
  lda #90
  sta timer
  jmp ball_on_paddle
.endproc

.proc ball_on_paddle
  lda px
  clc
  adc #PADDLE_W / 2 - 2
  sta bx
  lda #PADDLE_Y - 4
  sta by
  rts
.endproc

.proc play_frame
  jsr move_paddle
  lda state
  cmp #ST_OVER + 1
  bne @numbers
  ; a cleared wall: a short pause, then the flip
  dec timer
  bne @wait
  lda #SFX_START
  jsr sfx_play
  jmp next_level
@numbers:
  lda dirty
  beq :+
  jsr draw_numbers
: lda state
  cmp #ST_SERVE
  bne @play
  jsr ball_on_paddle
  ; A serves; so does waiting
  lda timer
  beq @go
  dec timer
  lda pad_pressed
  and #BTN_A
  beq @wait
@go:
  lda #ST_PLAY
  sta state
  lda #SFX_PADDLE
  jsr sfx_play
@wait:
  rts
@play:
  lda speed
  sta tmp3
@steps:
  jsr ball_step
  lda state
  cmp #ST_PLAY
  bne @out
  dec tmp3
  bne @steps
@out:
  rts
.endproc

; START in play pauses and resumes. Returns with Z clear while paused.
pause_check_at NT_ADDR(0, 13, 16)

.proc move_paddle
  lda pad_held
  and #BTN_LEFT
  beq :+
  lda px
  sec
  sbc #3
  cmp #FIELD_L
  bcs @setl
  lda #FIELD_L
@setl:
  sta px
: lda pad_held
  and #BTN_RIGHT
  beq :+
  lda px
  clc
  adc #3
  cmp #FIELD_R + 4 - PADDLE_W
  bcc @setr
  lda #FIELD_R + 4 - PADDLE_W
@setr:
  sta px
: rts
.endproc

; One pixel step of the ball: sideways by the angle, then one pixel up or down.
.proc ball_step
  lda xacc
  clc
  adc xspd
  sta xacc
  bcc @vert
  lda bx
  clc
  adc dx
  sta bx
  cmp #FIELD_L
  bcc @xwall
  cmp #FIELD_R + 1
  bcs @xwall
  jsr hit_brick
  bcc @vert
  jmp @xback
@xwall:
  lda #SFX_WALL
  jsr sfx_play
@xback:
  lda bx
  sec
  sbc dx
  sta bx
  lda #0
  sec
  sbc dx
  sta dx
@vert:
  lda by
  clc
  adc dy
  sta by
  cmp #FIELD_T
  bcs :+
  lda #SFX_WALL
  jsr sfx_play
  jmp @yback
: jsr hit_brick
  bcs @yback
  ; the paddle
  lda dy
  bmi @done
  lda by
  cmp #PADDLE_Y - 4
  bne @lost
  lda bx
  clc
  adc #4
  sec
  sbc px
  bcc @done
  cmp #PADDLE_W + 4
  bcs @done
  ; zone 0-4 from the left end: the edges send the ball out flat
  lsr a
  lsr a
  lsr a
  tax
  lda zone_dx,x
  beq :+
  sta dx
: lda zone_spd,x
  sta xspd
  lda #SFX_PADDLE
  jsr sfx_play
  inc hits
  lda hits
  cmp #10
  bcc @yback
  lda #0
  sta hits
  lda speed
  cmp #6
  bcs @yback
  inc speed
@yback:
  lda by
  sec
  sbc dy
  sta by
  lda #0
  sec
  sbc dy
  sta dy
@done:
  rts
@lost:
  cmp #232
  bcc @done
  jmp lose_ball
.endproc
zone_dx:  .byte $FF, $FF, 0, 1, 1
zone_spd: .byte 250, 150, 70, 150, 250

; Is there a brick under the ball's centre? Carry set when it hit one (and the brick is
; knocked out or cracked).
.proc hit_brick
  lda bx
  clc
  adc #2
  lsr a
  lsr a
  lsr a
  sec
  sbc #BRICK_LEFT
  bcc @none
  cmp #BRICK_COLS * 2
  bcs @none
  lsr a
  sta cx
  lda by
  clc
  adc #2
  lsr a
  lsr a
  lsr a
  sec
  sbc #BRICK_TOP
  bcc @none
  cmp #BRICK_ROWS
  bcs @none
  sta cy
  ; index = cy * 14 + cx
  asl a
  sta tmp0
  asl a
  asl a
  asl a
  sec
  sbc tmp0
  clc
  adc cx
  sta cell
  tax
  lda bricks,x
  bne @hit
@none:
  clc
  rts
@hit:
  cmp #2
  bne @out
  lda #3                 ; the two-hit brick cracks
  sta bricks,x
  lda #SFX_HARD
  jsr sfx_play
  lda #5
  jsr add_score
  jmp @redraw
@out:
  lda #0
  sta bricks,x
  dec left
  lda #SFX_BRICK
  jsr sfx_play
  lda level
  clc
  adc #9
  jsr add_score
@redraw:
  ; queue the brick's two tiles
  lda cy
  clc
  adc #BRICK_TOP
  sta tmp0
  lsr a
  lsr a
  lsr a
  ora #$20
  pha
  lda tmp0
  asl a
  asl a
  asl a
  asl a
  asl a
  sta tmp0
  lda cx
  asl a
  clc
  adc #BRICK_LEFT
  ora tmp0
  tax
  pla
  ldy #2
  jsr vram_hdr
  ldx cell
  lda bricks,x
  jsr brick_tile
  pha
  jsr vram_byte
  pla
  beq :+
  clc
  adc #1
: jsr vram_byte
  lda left
  bne :+
  jsr wall_cleared
: sec
  rts
.endproc

; A = points to add.
.proc add_score
  clc
  adc score
  sta score
  bcc :+
  inc score+1
: lda #1
  sta dirty
  rts
.endproc

.proc wall_cleared
  lda #SFX_CLEAR
  jsr sfx_play
  lda #1
  jsr dmc_play
  lda #ST_OVER + 1       ; between walls: the play loop waits, then flips
  sta state
  lda #60
  sta timer
  rts
.endproc

.proc lose_ball
  lda #SFX_LOST
  jsr sfx_play
  lda #0
  jsr dmc_play
  dec lives
  lda #1
  sta dirty
  lda lives
  beq @over
  lda #ST_SERVE
  sta state
  lda #60
  sta timer
  lda #$FF
  sta dy
  rts
@over:
  lda #ST_OVER
  sta state
  jsr draw_numbers
  lda #2
  jsr music_play
  lda score
  ldy score+1
  jsr best_update
  print_at NT_ADDR(0, 11, 16), txt_over
  lda #90
  sta timer
  lda #240
  sta by
  rts
.endproc
txt_over: .byte "GAME OVER", 0

.proc over_frame
  lda timer
  beq :+
  dec timer
  cmp #1
  bne @wait
  print_at NT_ADDR(0, 10, 18), txt_start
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
  lda score
  ldx score+1
  jsr num_to_dec
  lda #>NT_ADDR(0, 8, 1)
  ldx #<NT_ADDR(0, 8, 1)
  ldy #5
  jsr print_dec
  lda level
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 19, 1)
  ldx #<NT_ADDR(0, 19, 1)
  ldy #2
  jsr print_dec
  lda lives
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 28, 1)
  ldx #<NT_ADDR(0, 28, 1)
  ldy #1
  jmp print_dec
.endproc

.proc draw_sprites
  lda state
  beq @title
  cmp #ST_OVER + 1
  beq @paddle
  cmp #ST_OVER
  beq @done
  ; the ball
  lda bx
  sta spr_x
  ldy by
  dey
  sty spr_y
  lda #0
  sta spr_tile
  sta spr_attr
  jsr oam_put
@paddle:
  lda #PADDLE_Y - 1
  sta spr_y
  lda px
  sta spr_x
  ld_ptr0 paddle_meta
  lda #0
  sta spr_attr
  jmp oam_meta
@title:
  ; a ball bouncing across the title
  lda nmi_count
  sta spr_x
  and #$3F
  cmp #$20
  bcc :+
  eor #$3F
: clc
  adc #82
  sta spr_y
  lda #0
  sta spr_tile
  lda #1
  sta spr_attr
  jmp oam_put
@done:
  rts
.endproc
paddle_meta:
  .byte 0, 0, 1, 0,  8, 0, 2, 0,  16, 0, 2, 0,  24, 0, 3, 0,  $80

palette:
  ; background: walls and text, bricks red, blue, green
  .byte $0F, $00, $10, $30,  $0F, $06, $16, $36,  $0F, $01, $12, $31,  $0F, $09, $1A, $39
  ; sprites: ball and paddle, title ball
  .byte $0F, $30, $21, $11,  $0F, $28, $38, $16,  $0F, $30, $21, $11,  $0F, $30, $21, $11

; ---- sound -----------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:                 ; channel, priority, stream
  .byte 1, 2
  .addr sfx_paddle
  .byte 1, 2
  .addr sfx_brick
  .byte 1, 1
  .addr sfx_wall
  .byte 1, 5
  .addr sfx_lost
  .byte 0, 4
  .addr sfx_clear
  .byte 1, 3
  .addr sfx_start
  .byte 1, 2
  .addr sfx_hard

sfx_paddle: .byte INS+3, DUR+3, C5, G5, SEND
sfx_brick:  .byte INS+3, DUR+2, E6, A6, SEND
sfx_wall:   .byte INS+13, DUR+2, C6, SEND
sfx_lost:   .byte INS+4, SLIDE, 6, DUR+30, E4, SEND
sfx_clear:  .byte INS+4, DUR+4, C5, E5, G5, C6, E5, G5, C6, DUR+16, E6, SEND
sfx_start:  .byte INS+3, DUR+3, G5, C6, DUR+8, G6, SEND
sfx_hard:   .byte INS+14, DUR+3, A5, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: a bright march in G.
title_sq1:
  .byte INS+1
  .byte DUR+8, G4, B4, D5, G5, DUR+16, Fs5, D5
  .byte DUR+8, E5, G5, DUR+16, C5, DUR+8, A4, C5, DUR+16, E5
  .byte DUR+8, D5, B4, G4, B4, DUR+16, A4, Fs4
  .byte DUR+8, G4, A4, B4, D5, DUR+32, G4
  s_jump title_sq1
title_sq2:
  .byte INS+2, DUR+8
  .byte D4, G4, B4, G4, D4, G4, B4, G4, C4, E4, G4, E4, C4, E4, A4, E4
  .byte B3, D4, G4, D4, C4, D4, Fs4, D4, B3, D4, G4, D4, B3, D4, G4, D4
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+16
  .byte G3, D3, G3, D3, C3, G3, A3, E3
  .byte G3, D3, D3, A3, G3, D3, G3, G3
  s_jump title_tri
title_noise:
  .byte DUR+8
  .byte DMCX+0, INS+5, $02, INS+5, $03, INS+6, $07, INS+5, $03
  s_jump title_noise

; In play: a running bass line, offbeat chords and a light melody above.
play_sq1:
  .byte INS+8
  .byte DUR+12, E5, REST, G5, REST, DUR+6, A5, G5, DUR+12, E5, D5, REST
  .byte DUR+12, C5, REST, E5, REST, DUR+6, D5, C5, DUR+12, A4, B4, REST
  s_jump play_sq1
play_sq2:
  .byte INS+13, DUR+12
  .byte REST, E4, REST, D4, REST, C4, REST, B3
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+6
  .byte A2, A3, A2, A3, G2, G3, G2, G3, F2, F3, F2, F3, E2, E3, G2, B2
  s_jump play_tri
play_noise:
  .byte DUR+6
  .byte DMCX+0, INS+5, $02, INS+5, $02, INS+6, $08, INS+5, $02
  s_jump play_noise

over_sq1: .byte INS+1, DUR+10, E5, D5, C5, B4, DUR+40, A4, SEND
over_tri: .byte INS+15, DUR+10, A3, G3, F3, E3, DUR+40, A2, SEND

; ---- bank 1: pattern art and walls -----------------------------------------------------------
.segment "ART"
art:
  tile_solid 0                                  ; $00 blank
  ; $01 wall: riveted steel
  tile "33333332", "32222221", "32122121", "32222221", "32222221", "32122121", "32222221", "21111111"
  ; $02/$03 brick, left and right half
  tile "33333333", "32222222", "32222222", "32222222", "32222222", "32222222", "21111111", "........"
  tile "33333331", "22222221", "22222221", "22222221", "22222221", "22222221", "11111111", "........"
  ; $04/$05 two-hit brick: light with a heavy frame
  tile "33333333", "33333333", "33111111", "33133333", "33133333", "33111111", "11111111", "........"
  tile "33333331", "33333331", "11111331", "33331331", "33331331", "11111331", "11111111", "........"
  ; $06/$07 cracked
  tile "33333333", "33333.33", "331111.1", "3313.333", "331.3333", "33111111", "11111111", "........"
  tile "33333331", "33.33331", "1.111331", "333.1331", "3331.331", "11111331", "11111111", "........"
  .res $20 * 16 - (* - art), 0
  .include "font.inc"                           ; $20-$5F
  tile_solid 0                                  ; $60
  tile_solid 0                                  ; $61 'a'
  ; $62 'b': logo brick
  tile "33333332", "32222221", "32222221", "32222221", "32222221", "32222221", "21111111", "........"
  .res $1000 - (* - art), 0
  ; sprites: $00 ball, $01-$03 paddle (left end, middle, right end)
  tile ".11.....", "1221....", "1221....", ".11.....", "........", "........", "........", "........"
  tile "..333333", ".3222222", "32211111", "32111111", "31111111", ".3111111", "..333333", "........"
  tile "33333333", "22222222", "11111111", "11111111", "11111111", "11111111", "33333333", "........"
  tile "333333..", "2222223.", "11111223", "11111123", "11111113", "1111113.", "333333..", "........"
  .res $2000 - (* - art), 0

; Walls: eight rows of fourteen bricks ('1' plain, '2' two hits), one page each.
.macro wall_row s
  .repeat BRICK_COLS, i
    .byte (.strat(s, i) = '1') + (.strat(s, i) = '2') * 2
  .endrepeat
.endmacro
.macro wall r0, r1, r2, r3, r4, r5, r6, r7
  .local start
start:
  wall_row r0
  wall_row r1
  wall_row r2
  wall_row r3
  wall_row r4
  wall_row r5
  wall_row r6
  wall_row r7
  .res 256 - (* - start), 0
.endmacro

.segment "LEVELS"
levels:
  wall "..............", "11111111111111", "11111111111111", "11111111111111", "11111111111111", "..............", "..............", ".............."
  wall "2............2", "12..........21", "112........211", "1112......2111", "11112....21111", "111112..211111", "11111122111111", ".............."
  wall "..1111..1111..", ".111111111111.", "11112111121111", "11111111111111", ".111111111111.", "..1111111111..", "....111111....", "......11......"
  wall "22222222222222", "1.1.1.1.1.1.1.", ".1.1.1.1.1.1.1", "1.1.1.1.1.1.1.", ".1.1.1.1.1.1.1", "1.1.1.1.1.1.1.", "..............", ".............."
  wall "11..11..11..11", "11..11..11..11", "22..22..22..22", "..11..11..11..", "..11..11..11..", "..22..22..22..", "11..11..11..11", "11..11..11..11"
  wall "......22......", ".....2112.....", "....211112....", "...21111112...", "..2111111112..", ".211111111112.", "21111111111112", "22222222222222"
  wall "12121212121212", "21212121212121", "12121212121212", "..............", "11111111111111", "22222222222222", "11111111111111", ".............."
  wall "22222222222222", "21111111111112", "21222222222212", "21211111111212", "21211111111212", "21222222222212", "21111111111112", "22222222222222"
