; Rally: a paddle-and-ball duel for one player against the computer or two players on two
; joypads. First to 7 points wins; the ball speeds up with every return and the computer
; plays sharper as you lead. Mapper 0 (NROM-256).
.include "octo.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len

.segment "HEADER"
  .byte "NES", $1A
  .byte 2                ; 2 x 16 KiB program ROM
  .byte 1                ; 1 x 8 KiB pattern ROM
  .byte $03              ; mapper 0, vertical mirroring, battery
  .byte $00
  .res 8, 0

; ---- constants ----------------------------------------------------------------------------
ST_TITLE = 0
ST_SERVE = 1
ST_PLAY  = 2
ST_OVER  = 3

COURT_TOP = 32           ; first line inside the walls
COURT_BOT = 216          ; first line of the bottom wall
PAD_H     = 32
P1_X      = 16
P2_X      = 232
WIN_SCORE = 7
SPEED0    = $0180        ; serve speed, 1/256 pixel per frame
SPEED_MAX = $0400

SFX_HIT   = 0
SFX_WALL  = 1
SFX_SCORE = 2
SFX_MOVE  = 3
SFX_START = 4
SFX_BOOM  = 5

.segment "ZEROPAGE"
state:    .res 1
mode:     .res 1         ; 0 = against the computer, 1 = two players
p1y:      .res 1
p2y:      .res 1
bx:       .res 2         ; ball position, 8.8 fixed point: low byte first is the fraction
by:       .res 2
vx:       .res 2         ; signed velocity, 8.8
vy:       .res 2
speed:    .res 2
score1:   .res 1
score2:   .res 1
timer:    .res 1
serve_dir: .res 1        ; 0 = towards player 1, 1 = towards player 2
paused:   .res 1
ai_aim:   .res 1         ; signed offset the computer aims at
rally:    .res 1         ; returns in the current point (holds at 255)
spark_t:  .res 1
spark_x:  .res 1
spark_y:  .res 1
winner:   .res 1

.segment "GAMECODE"

empty_hooks boot, nmi, irq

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
  cmp #ST_TITLE
  bne :+
  jsr title_frame
  jmp done
: cmp #ST_OVER
  bne :+
  jsr over_frame
  jmp done
: jsr play_frame
done:
  jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc

; ---- title --------------------------------------------------------------------------------
.proc show_title
  jsr ppu_off
  jsr vram_clear_nt
  ldx #0
@row:
  lda logo_addr_hi,x
  sta PPUADDR
  lda logo_addr_lo,x
  sta PPUADDR
  lda logo_rows_lo,x
  sta ptr0
  lda logo_rows_hi,x
  sta ptr0+1
  txa
  pha
  jsr print_direct
  pla
  tax
  inx
  cpx #LOGO_ROWS
  bne @row
  ppu_addr NT_ADDR(0, 6, 22)
  ld_ptr0 txt_hint
  jsr print_direct
  ppu_addr NT_ADDR(0, 8, 26)
  ld_ptr0 txt_credit
  jsr print_direct
  ppu_addr NT_ADDR(0, 7, 2)
  ld_ptr0 txt_best
  jsr print_direct
  lda best
  ldx best+1
  jsr num_to_dec
  ldx #2
: lda num_buf,x
  sta PPUDATA
  inx
  cpx #5
  bne :-
  ; logo rows use palette 1 (attribute rows 1-2)
  ppu_addr $23C8
  lda #$55
  ldx #16
@attr:
  sta PPUDATA
  dex
  bne @attr
  lda #ST_TITLE
  sta state
  lda #0
  sta scroll_x
  sta scroll_y
  lda #0
  jsr music_play
  jsr draw_menu
  lda #MASK_ON
  jmp ppu_on
.endproc

LOGO_ROWS = 5
logo_r0: .byte "aaaa  aa  a    a    a   a", 0
logo_r1: .byte "a  a a  a a    a     a a ", 0
logo_r2: .byte "aaaa aaaa a    a      a  ", 0
logo_r3: .byte "a a  a  a a    a      a  ", 0
logo_r4: .byte "a  a a  a aaaa aaaa   a  ", 0
logo_rows_lo: .lobytes logo_r0, logo_r1, logo_r2, logo_r3, logo_r4
logo_rows_hi: .hibytes logo_r0, logo_r1, logo_r2, logo_r3, logo_r4
logo_addr_lo: .lobytes NT_ADDR(0,4,5), NT_ADDR(0,4,6), NT_ADDR(0,4,7), NT_ADDR(0,4,8), NT_ADDR(0,4,9)
logo_addr_hi: .hibytes NT_ADDR(0,4,5), NT_ADDR(0,4,6), NT_ADDR(0,4,7), NT_ADDR(0,4,8), NT_ADDR(0,4,9)
txt_1p:     .byte "  1 PLAYER  ", 0
txt_2p:     .byte "  2 PLAYERS ", 0
txt_hint:   .byte "FIRST TO 7 POINTS WINS", 0
txt_credit: .byte "OCTOPAD  2026", 0
txt_best:   .byte "LONGEST RALLY ", 0
txt_start:  .byte "PRESS START", 0
txt_blank:  .byte "           ", 0

; Menu: the two choices with an arrow at the chosen one.
.proc draw_menu
  print_at NT_ADDR(0, 10, 14), txt_1p
  print_at NT_ADDR(0, 10, 16), txt_2p
  lda #>NT_ADDR(0, 10, 14)
  ldx #<NT_ADDR(0, 10, 14)
  ldy mode
  beq :+
  lda #>NT_ADDR(0, 10, 16)
  ldx #<NT_ADDR(0, 10, 16)
: ldy #1
  jsr vram_hdr
  lda #'>'
  jmp vram_byte
.endproc

.proc title_frame
  lda pad_pressed
  and #BTN_UP | BTN_DOWN | BTN_SELECT
  beq @nomove
  lda mode
  eor #1
  sta mode
  lda #SFX_MOVE
  jsr sfx_play
  jsr draw_menu
@nomove:
  ; blinking "PRESS START"
  blink_text_at NT_ADDR(0, 10, 19), txt_start, txt_blank
  ; the title ball bounces across the logo
  lda nmi_count
  sta spr_x
  and #$3F
  cmp #$20
  bcc :+
  eor #$3F
: lsr a
  clc
  adc #84
  sta spr_y
  lda #0
  sta spr_tile
  lda #2
  sta spr_attr
  jsr oam_put
  lda pad_pressed
  and #BTN_START
  beq @wait
  seed_and_start_sound
  jmp start_game
@wait:
  rts
.endproc

; ---- game set-up --------------------------------------------------------------------------
.proc start_game
  jsr ppu_off
  jsr vram_clear_nt
  ; walls
  ppu_addr NT_ADDR(0, 0, 3)
  lda #'b'
  ldx #32
: sta PPUDATA
  dex
  bne :-
  ppu_addr NT_ADDR(0, 0, 27)
  lda #'b'
  ldx #32
: sta PPUDATA
  dex
  bne :-
  ; the net: a dashed column down the middle
  lda #CTRL_NMI | CTRL_INC32
  sta PPUCTRL
  ppu_addr NT_ADDR(0, 15, 4)
  ldx #23
  lda #'c'
: sta PPUDATA
  dex
  bne :-
  lda ppu_ctrl
  sta PPUCTRL
  ; the centre circle
  ldy #$70
  ldx #0
@circle:
  bit PPUSTATUS
  lda circle_hi,x
  sta PPUADDR
  lda circle_lo,x
  sta PPUADDR
  lda #6
  sta tmp1
: sty PPUDATA
  iny
  dec tmp1
  bne :-
  inx
  cpx #6
  bne @circle
  ppu_addr NT_ADDR(0, 2, 1)
  ld_ptr0 txt_p1
  jsr print_direct
  ppu_addr NT_ADDR(0, 26, 1)
  ld_ptr0 txt_cpu
  lda mode
  beq :+
  ld_ptr0 txt_p2
: jsr print_direct
  ; walls in palette 2: attribute row 0 bottom half and row 6
  ppu_addr $23C0
  lda #$A0
  ldx #8
: sta PPUDATA
  dex
  bne :-
  ppu_addr $23F0
  lda #$0A
  ldx #8
: sta PPUDATA
  dex
  bne :-
  lda #0
  sta score1
  sta score2
  sta paused
  lda #96
  sta p1y
  sta p2y
  lda #SPEED0 & $FF
  sta speed
  lda #SPEED0 >> 8
  sta speed+1
  jsr rand8
  and #1
  sta serve_dir
  jsr new_serve
  jsr draw_scores
  lda #1
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc
circle_lo: .repeat 6, r
  .byte <NT_ADDR(0, 12, 12 + r)
.endrepeat
circle_hi: .repeat 6, r
  .byte >NT_ADDR(0, 12, 12 + r)
.endrepeat
txt_p1:  .byte "P1", 0
txt_p2:  .byte "P2", 0
txt_cpu: .byte "CPU", 0

.proc new_serve
  lda #ST_SERVE
  sta state
  lda #60
  sta timer
  lda #0
  sta bx
  sta by
  sta rally
  lda #124
  sta bx+1
  lda #120
  sta by+1
  ; serve speed grows with the points played
  lda score1
  clc
  adc score2
  asl a
  asl a
  asl a
  asl a
  clc
  adc #<SPEED0
  sta speed
  lda #>SPEED0
  adc #0
  sta speed+1
  rts
.endproc

.proc draw_scores
  lda score1
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 6, 1)
  ldx #<NT_ADDR(0, 6, 1)
  ldy #1
  jsr print_dec
  lda score2
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 24, 1)
  ldx #<NT_ADDR(0, 24, 1)
  ldy #1
  jmp print_dec
.endproc

; ---- play ---------------------------------------------------------------------------------
.proc play_frame
  lda pad_pressed
  and #BTN_START
  beq @nopause
  lda paused
  eor #1
  sta paused
  lda #SFX_MOVE
  jsr sfx_play
@nopause:
  lda paused
  beq @run
  jmp draw_objects
@run:
  ; player 1
  lda pad_held
  ldx p1y
  jsr move_paddle
  stx p1y
  ; player 2 or the computer
  lda mode
  beq @cpu
  lda pad_held+1
  ldx p2y
  jsr move_paddle
  stx p2y
  jmp @ball
@cpu:
  jsr cpu_move
@ball:
  lda state
  cmp #ST_SERVE
  bne @moving
  dec timer
  bne @objects
  jsr launch
  jmp @objects
@moving:
  jsr move_ball
@objects:
  jmp draw_objects
.endproc

; A = buttons held, X = paddle top: returns the moved paddle top in X.
.proc move_paddle
  sta tmp0
  lda #3
  bit tmp0
  bvc :+                 ; B held: faster
  lda #5
: sta tmp1
  lda tmp0
  and #BTN_UP
  beq @down
  txa
  sec
  sbc tmp1
  cmp #COURT_TOP
  bcs :+
  lda #COURT_TOP
: tax
  rts
@down:
  lda tmp0
  and #BTN_DOWN
  beq @done
  txa
  clc
  adc tmp1
  cmp #COURT_BOT - PAD_H
  bcc :+
  lda #COURT_BOT - PAD_H
: tax
@done:
  rts
.endproc

; The computer follows the ball while it comes its way (with an aiming error that shrinks as
; player 1 leads) and drifts back to the middle otherwise.
.proc cpu_move
  lda #96 + 16
  ldx vx+1
  bmi @target
  lda bx+1
  cmp #100
  bcc @center
  lda by+1
  clc
  adc #4
  clc
  adc ai_aim
  jmp @target
@center:
  lda #96 + 16
@target:
  sec
  sbc #PAD_H / 2         ; target top of the paddle
  sta tmp0
  ; speed: 2 pixels, +1 per two points player 1 has, at most 5
  lda score1
  lsr a
  clc
  adc #2
  cmp #6
  bcc :+
  lda #5
: sta tmp1
  lda tmp0
  sec
  sbc p2y
  beq @done
  bcc @up
  cmp tmp1
  bcc :+
  lda tmp1
: clc
  adc p2y
  jmp @clamp
@up:
  eor #$FF
  clc
  adc #1
  cmp tmp1
  bcc :+
  lda tmp1
: sta tmp0
  lda p2y
  sec
  sbc tmp0
@clamp:
  cmp #COURT_TOP
  bcs :+
  lda #COURT_TOP
: cmp #COURT_BOT - PAD_H
  bcc :+
  lda #COURT_BOT - PAD_H
: sta p2y
@done:
  rts
.endproc

.proc launch
  lda #ST_PLAY
  sta state
  lda speed
  sta vx
  lda speed+1
  sta vx+1
  lda serve_dir
  bne :+
  jsr negate_vx
: jsr rand8
  and #$7F
  sec
  sbc #$40
  sta vy
  lda #0
  sbc #0
  sta vy+1
  jmp new_aim
.endproc

.proc new_aim
  ; aiming error: +-(14 + 2 * returns so far in this point (counted up to 10) - 2 * score1),
  ; never below +-10: the longer the rally, the likelier a miss, and the less so as you lead
  lda rally
  cmp #10
  bcc :+
  lda #10
: asl a
  adc #14
  sta tmp0
  lda score1
  asl a
  sta tmp1
  lda tmp0
  sec
  sbc tmp1
  bcc @floor
  cmp #10
  bcs :+
@floor:
  lda #10
: sta tmp1
  asl a
  jsr rand_range
  sec
  sbc tmp1
  sta ai_aim
  rts
.endproc

.proc negate_vx
  sec
  lda #0
  sbc vx
  sta vx
  lda #0
  sbc vx+1
  sta vx+1
  rts
.endproc

.proc negate_vy
  sec
  lda #0
  sbc vy
  sta vy
  lda #0
  sbc vy+1
  sta vy+1
  rts
.endproc

.proc move_ball
  clc
  lda bx
  adc vx
  sta bx
  lda bx+1
  adc vx+1
  sta bx+1
  clc
  lda by
  adc vy
  sta by
  lda by+1
  adc vy+1
  sta by+1
  ; walls
  lda by+1
  cmp #COURT_TOP
  bcs @nottop
  lda #COURT_TOP
  sta by+1
  jmp @bounce
@nottop:
  cmp #COURT_BOT - 8
  bcc @walls_done
  lda #COURT_BOT - 8
  sta by+1
@bounce:
  jsr negate_vy
  lda #SFX_WALL
  jsr sfx_play
@walls_done:
  lda vx+1
  bmi @left
  ; moving right: player 2's paddle face at P2_X
  lda bx+1
  cmp #P2_X - 7
  bcc @done
  cmp #P2_X + 4
  bcs @out_right
  ldx p2y
  jsr paddle_hit
  bcc @done
  lda #P2_X - 8
  sta bx+1
  jsr set_return
  jsr negate_vx
  jsr new_aim
  rts
@out_right:
  cmp #248
  bcc @done
  inc score1
  lda #0
  sta serve_dir
  jmp point
@left:
  lda bx+1
  cmp #P1_X + 8
  bcs @done
  cmp #P1_X - 4
  bcc @out_left
  ldx p1y
  jsr paddle_hit
  bcc @done
  lda #P1_X + 8
  sta bx+1
  jsr set_return
  rts
@out_left:
  cmp #4
  bcs @done
  inc score2
  lda #1
  sta serve_dir
  jmp point
@done:
  rts
.endproc

; X = paddle top: carry set if the ball overlaps it; tmp0 = ball line - paddle top + 7 (0-38).
.proc paddle_hit
  stx tmp1
  lda by+1
  clc
  adc #7
  sec
  sbc tmp1
  sta tmp0
  cmp #PAD_H + 7
  bcs @miss
  sec
  rts
@miss:
  clc
  rts
.endproc

; After a hit: a faster ball moving right, its slope from where it met the paddle.
.proc set_return
  lda tmp0
  lsr a
  lsr a
  tax                    ; 0-9
  lda slope_lo,x
  sta vy
  lda slope_hi,x
  sta vy+1
  lda speed
  clc
  adc #$14
  sta speed
  lda speed+1
  adc #0
  sta speed+1
  cmp #>SPEED_MAX
  bcc :+
  lda #<SPEED_MAX
  sta speed
  lda #>SPEED_MAX
  sta speed+1
: lda speed
  sta vx
  lda speed+1
  sta vx+1
  inc rally
  bne :+
  dec rally
: lda bx+1
  sta spark_x
  lda by+1
  sta spark_y
  lda #8
  sta spark_t
  lda #SFX_HIT
  jmp sfx_play
.endproc
slope_lo: .lobytes -$200, -$180, -$100, -$A0, -$40, $40, $A0, $100, $180, $200
slope_hi: .hibytes -$200, -$180, -$100, -$A0, -$40, $40, $A0, $100, $180, $200

.proc point
  ; the longest rally is the game's best score
  lda rally
  ldy #0
  jsr best_update
  lda #SFX_SCORE
  jsr sfx_play
  lda #SFX_BOOM
  jsr sfx_play
  lda #0
  jsr dmc_play
  jsr draw_scores
  lda score1
  cmp #WIN_SCORE
  beq @over
  lda score2
  cmp #WIN_SCORE
  beq @over
  jmp new_serve
@over:
  lda #ST_OVER
  sta state
  lda #2
  jsr music_play
  ldx #0
  lda score1
  cmp #WIN_SCORE
  beq :+
  ldx #1
  lda mode
  bne :+
  ldx #2
: stx winner
  lda win_lo,x
  sta ptr0
  lda win_hi,x
  sta ptr0+1
  lda #>NT_ADDR(0, 9, 12)
  ldx #<NT_ADDR(0, 9, 12)
  jsr print_str
  print_at NT_ADDR(0, 10, 15), txt_start
  lda #90
  sta timer
  rts
.endproc
txt_win1: .byte "PLAYER 1 WINS!", 0
txt_win2: .byte "PLAYER 2 WINS!", 0
txt_winc: .byte "  CPU WINS!   ", 0
win_lo: .lobytes txt_win1, txt_win2, txt_winc
win_hi: .hibytes txt_win1, txt_win2, txt_winc

.proc over_frame
  lda timer
  beq :+
  dec timer
  jmp draw_objects
: lda pad_pressed
  ora pad_pressed+1
  and #BTN_START
  beq :+
  jmp show_title
: jmp draw_objects
.endproc

; ---- sprites ------------------------------------------------------------------------------
.proc draw_objects
  lda #P1_X
  sta spr_x
  lda p1y
  ldx #0
  jsr draw_paddle
  lda #P2_X
  sta spr_x
  lda p2y
  ldx #1
  jsr draw_paddle
  ; the ball blinks while it waits to be served
  lda state
  cmp #ST_SERVE
  bne @ball
  lda timer
  and #8
  bne @spark
@ball:
  lda state
  cmp #ST_OVER
  beq @spark
  lda bx+1
  sta spr_x
  lda by+1
  sta spr_y
  lda #0
  sta spr_tile
  lda #2
  sta spr_attr
  jsr oam_put
@spark:
  lda spark_t
  beq @done
  dec spark_t
  lda spark_x
  sta spr_x
  lda spark_y
  sta spr_y
  lda #4
  sta spr_tile
  lda #3
  sta spr_attr
  jsr oam_put
@done:
  rts
.endproc

; A = top line, X = palette, spr_x set: a four-tile paddle.
.proc draw_paddle
  sta spr_y
  stx spr_attr
  lda #1
  sta spr_tile
  jsr oam_put
  lda #2
  sta spr_tile
  ldy #2
@mid:
  lda spr_y
  clc
  adc #8
  sta spr_y
  jsr oam_put
  dey
  bne @mid
  lda spr_y
  clc
  adc #8
  sta spr_y
  lda #3
  sta spr_tile
  jmp oam_put
.endproc

palette:
  .byte $01, $21, $0F, $30,  $01, $16, $06, $27,  $01, $11, $02, $21,  $01, $2A, $0F, $30
  .byte $01, $06, $16, $27,  $01, $09, $1A, $2A,  $01, $00, $10, $30,  $01, $28, $38, $30

; ---- sound --------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:                ; channel, priority, stream
  .byte 1, 2
  .addr sfx_hit
  .byte 1, 1
  .addr sfx_wall
  .byte 0, 5
  .addr sfx_score
  .byte 1, 1
  .addr sfx_move
  .byte 1, 3
  .addr sfx_start
  .byte 3, 4
  .addr sfx_boom

sfx_hit:   .byte INS+3, DUR+2, C6, E6, DUR+5, G6, SEND
sfx_wall:  .byte INS+3, DUR+3, G5, DUR+3, D5, SEND
sfx_score: .byte INS+4, SLIDE, 6, DUR+30, C5, SEND
sfx_move:  .byte INS+3, DUR+3, A5, SEND
sfx_start: .byte INS+3, DUR+3, C5, E5, G5, DUR+8, C6, SEND
sfx_boom:  .byte INS+11, DUR+20, $0C, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, over_sq2, over_tri, 0

; Title: A minor, Am G F E, melody over an arpeggio, bass and drums.
title_sq1:
  .byte INS+1
  .byte DUR+16, E5, DUR+8, A5, B5, DUR+16, C6, DUR+8, B5, A5
  .byte DUR+16, B5, DUR+8, G5, A5, DUR+16, B5, D6
  .byte DUR+16, C6, DUR+8, A5, F5, DUR+16, A5, DUR+8, C6, A5
  .byte DUR+32, B5, DUR+16, Gs5, E5
  .byte DUR+8, A5, C6, E6, C6, DUR+16, D6, C6
  .byte DUR+8, B5, D6, G6, D6, DUR+16, E6, D6
  .byte DUR+8, C6, A5, F5, A5, C6, F6, E6, C6
  .byte DUR+32, B5, DUR+16, REST, Gs5
  s_jump title_sq1
title_sq2:
  .byte INS+2, DUR+8
  s_call arp_am
  s_call arp_g
  s_call arp_f
  s_call arp_e
  s_jump title_sq2
arp_am: .byte A4, C5, E5, C5, A4, C5, E5, C5, RET
arp_g:  .byte G4, B4, D5, B4, G4, B4, D5, B4, RET
arp_f:  .byte F4, A4, C5, A4, F4, A4, C5, A4, RET
arp_e:  .byte E4, Gs4, B4, Gs4, E4, Gs4, B4, Gs4, RET
title_tri:
  .byte INS+10, DUR+8
  .byte A3, A3, E4, A3, A4, A3, E4, A3
  .byte G3, G3, D4, G3, G4, G3, D4, G3
  .byte F3, F3, C4, F3, F4, F3, C4, F3
  .byte E3, E3, B3, E3, E4, E3, B3, E3
  s_jump title_tri
title_noise:
  .byte DUR+8
  s_call beat
  s_call beat
  s_call beat
  s_call beat_fill
  s_jump title_noise
beat:
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01, RET
beat_fill:
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01
  .byte DMCX+0, INS+5, $01, INS+6, $07, DMCX+1, INS+6, $06, INS+6, $05, RET

; In play: C major, C Am F G, soft melody, the second square left to the effects.
play_sq1:
  .byte INS+8
  .byte DUR+16, E5, G5, DUR+8, E5, D5, DUR+16, C5
  .byte DUR+16, C5, E5, DUR+32, A4
  .byte DUR+16, F5, A5, DUR+8, G5, F5, DUR+16, E5
  .byte DUR+16, D5, DUR+8, B4, C5, DUR+32, D5
  .byte DUR+64, REST, REST, REST, REST
  s_jump play_sq1
; Offbeat chord plucks under the melody (C Am F G with the bass); effects borrow this channel.
play_sq2:
  .byte INS+2, DUR+8
  .byte REST, E4, REST, G4, REST, E4, REST, G4
  .byte REST, E4, REST, A4, REST, E4, REST, A4
  .byte REST, F4, REST, A4, REST, F4, REST, A4
  .byte REST, D4, REST, G4, REST, B4, REST, G4
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+8
  .byte C4, C4, G4, C4, C5, C4, G4, C4
  .byte A3, A3, E4, A3, A4, A3, E4, A3
  .byte F3, F3, C4, F3, F4, F3, C4, F3
  .byte G3, G3, D4, G3, G4, G3, D4, G3
  s_jump play_tri
play_noise:
  .byte DUR+8
  .byte DMCX+0, INS+5, $02, INS+5, $02, INS+6, $08, INS+5, $02
  .byte INS+5, $02, INS+5, $02, INS+6, $08, INS+5, $02
  s_jump play_noise

; Game over fanfare, once.
over_sq1: .byte INS+1, DUR+8, C5, E5, G5, C6, DUR+6, G5, C6, DUR+40, E6, SEND
over_sq2: .byte INS+2, DUR+8, E4, G4, C5, E5, DUR+6, C5, E5, DUR+40, G5, SEND
over_tri: .byte INS+15, DUR+32, C4, DUR+44, C3, SEND
