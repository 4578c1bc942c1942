; Cave Run: an endless runner through a cave that scrolls smoothly to the right, faster and
; faster. Jump the pits and spikes (A; hold it to jump higher), land on ledges, pick up gems.
; Mapper 2 (UNROM): the game fills the pattern RAM from program bank 0 at power-on and
; rewrites the gem tile while playing; the title screen is drawn from bank 1.
.include "octo.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len
.import tiles_bg, tiles_spr, gem_frames, draw_title

.segment "HEADER"
  .byte "NES", $1A
  .byte 4                ; 4 x 16 KiB program ROM
  .byte 0                ; pattern RAM
  .byte $23              ; mapper 2, vertical mirroring (two tables side by side), battery
  .byte $00
  .res 8, 0

ST_TITLE = 0
ST_PLAY  = 1
ST_DEAD  = 2
ST_OVER  = 3

FIELD_TOP = 4            ; first playfield row (rows 0-3 are the score bar)
NO_GROUND = 30
RUNNER_X  = 48           ; the runner's place on the screen
GRAVITY   = $30          ; 1/256 pixel per frame per frame
JUMP_V    = $0380
SPEED0    = $0180
SPEED_MAX = $0380

SFX_JUMP  = 0
SFX_GEM   = 1
SFX_DIE   = 2
SFX_START = 3
SFX_FAST  = 4
SFX_LAND  = 5

.segment "ZEROPAGE"
state:    .res 1
cam:      .res 3         ; camera x: fraction, pixels (16 bits)
speed:    .res 2         ; 8.8 pixels per frame
gen_col:  .res 2         ; world column generated next
gen_mode: .res 1
gen_len:  .res 1
gen_ground: .res 1       ; ground row of the current stretch
gen_plat: .res 1
py:       .res 2         ; runner top line, 8.8
vy:       .res 2         ; signed, 8.8
on_ground: .res 1
jump_hold: .res 1
anim:     .res 1
score:    .res 2
dist_sub: .res 1
dead_t:   .res 1
gem_t:    .res 1
gem_frame: .res 1
score_dirty: .res 1
split_x:  .res 1
split_nt: .res 1
prev_feet: .res 1
colw:     .res 1         ; scratch column

.segment "BSS"
col_ground: .res 64      ; per name-table column: ground row or NO_GROUND
col_plat:   .res 64      ; ledge row or 0
col_spike:  .res 64
col_gem:    .res 64      ; gem row or 0
col_buf:    .res 30

.segment "CODE"

; UNROM latch: the written value must match the ROM byte under it (bus conflict).
.proc set_bank
  tay
  sta bank_table,y
  rts
.endproc
bank_table: .byte 0, 1, 2, 3

empty_hooks boot, nmi, irq

.proc game_main
  jsr best_check          ; the best score kept in battery RAM
  lda #CTRL_NMI | CTRL_SPR_1000
  sta ppu_ctrl
  ; fill the pattern RAM from bank 0
  lda #0
  jsr set_bank
  ppu_addr $0000
  ld_ptr0 tiles_bg
  lda #0
  sta tmp0
  lda #$10
  sta tmp1
  jsr vram_copy
  ppu_addr $1000
  ld_ptr0 tiles_spr
  lda #0
  sta tmp0
  lda #1
  sta tmp1
  jsr vram_copy
  ; the gem frames stay in RAM for the glint
  ldx #31
: lda gem_frames,x
  sta gem_ram,x
  dex
  bpl :-
  ld_ptr0 palette
  jsr pal_load
  jsr wait_nmi
  jsr show_title
loop:
  jsr read_pads
  jsr oam_begin
  ; sprite 0 marks the bottom of the score bar
  lda #128
  sta spr_x
  lda #24
  sta spr_y
  lda #$0C
  sta spr_tile
  lda #$20               ; behind the background
  sta spr_attr
  jsr oam_put
  lda state
  beq @title
  jsr split
  lda state
  cmp #ST_PLAY
  bne :+
  jsr play_frame
  jmp @done
: jsr dead_frame
  jmp @done
@title:
  jsr title_frame
@done:
  jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc
.segment "BSS"
gem_ram: .res 32
.segment "CODE"

; Waits for sprite 0 to meet the bar's rule, then scrolls the rest of the picture (the bar
; itself stays at scroll 0). Gives up after a while so a missed hit cannot hang the game.
.proc split
  ldx #0
  ldy #8
@clear:                  ; the flag of the last frame clears when this frame's picture starts
  bit PPUSTATUS
  bvc @wait
  dex
  bne @clear
  dey
  bne @clear
@wait:
  ldx #0
  ldy #12
@hit:
  bit PPUSTATUS
  bvs @go
  inx
  bne @hit
  dey
  bne @hit
@go:
  lda split_x
  sta PPUSCROLL
  lda #0
  sta PPUSCROLL
  lda ppu_ctrl
  ora split_nt
  sta PPUCTRL
  rts
.endproc

.proc show_title
  jsr ppu_off
  jsr vram_clear_nt
  lda #1
  jsr set_bank
  jsr draw_title
  lda #0
  sta split_x
  sta split_nt
  ; the score bar with the best run
  jsr draw_bar
  lda #ST_TITLE
  sta state
  lda #0
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

; Rendering off: the score bar (rows 0-3) and the rule under it in both tables.
.proc draw_bar
  ppu_addr NT_ADDR(0, 1, 1)
  ld_ptr0 txt_bar
  jsr print_direct
  ppu_addr NT_ADDR(0, 0, 3)
  lda #1
  ldx #32
: sta PPUDATA
  dex
  bne :-
  ppu_addr NT_ADDR(1, 0, 3)
  lda #1
  ldx #32
: sta PPUDATA
  dex
  bne :-
  ppu_addr $23C0
  lda #$05
  ldx #8
: sta PPUDATA
  dex
  bne :-
  lda #1
  sta score_dirty
  rts
.endproc
txt_bar: .byte "SCORE 00000 GEMS 00 BEST 00000", 0

.proc title_frame
  jsr draw_score
  blink_text_at NT_ADDR(0, 10, 22), txt_start, txt_blank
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
  jsr vram_clear_nt
  jsr draw_bar
  lda #0
  sta paused
  sta cam
  sta cam+1
  sta cam+2
  sta gen_col
  sta gen_col+1
  sta gen_mode
  sta score
  sta score+1
  sta dist_sub
  sta vy
  sta vy+1
  sta gems
  lda #<SPEED0
  sta speed
  lda #>SPEED0
  sta speed+1
  lda #12
  sta gen_len            ; a flat start, no spike, no gem
  lda #$FF
  sta spike_at
  sta gem_at
  lda #22
  sta gen_ground
  ; runner on the ground
  lda #0
  sta py
  lda #22 * 8 - 16
  sta py+1
  lda #1
  sta on_ground
  ; the first 34 columns
@col:
  jsr gen_column
  lda gen_col
  and #63
  jsr column_address
  bit PPUSTATUS
  sta PPUADDR
  stx PPUADDR
  lda #CTRL_NMI | CTRL_SPR_1000 | CTRL_INC32
  sta PPUCTRL
  ldx #0
: lda col_buf,x
  sta PPUDATA
  inx
  cpx #30 - FIELD_TOP
  bne :-
  lda ppu_ctrl
  sta PPUCTRL
  inc gen_col
  lda gen_col
  cmp #34
  bne @col
  lda #ST_PLAY
  sta state
  lda #1
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc
.segment "ZEROPAGE"
gems: .res 1
.segment "CODE"

; A = table column 0-63: A = high, X = low byte of its first playfield row.
.proc column_address
  tay
  and #31
  clc
  adc #<(FIELD_TOP * 32)
  tax
  lda #>(FIELD_TOP * 32) + $20
  cpy #32
  bcc :+
  lda #>(FIELD_TOP * 32) + $24
: rts
.endproc

; Makes world column gen_col: its map entry and its tiles in col_buf (rows 4-29).
.proc gen_column
  lda gen_len
  bne @same
  jsr next_stretch
@same:
  dec gen_len
  lda gen_col
  and #63
  sta colw
  tax
  lda #0
  sta col_plat,x
  sta col_spike,x
  sta col_gem,x
  lda gen_mode
  cmp #1
  beq @gap
  cmp #2
  beq @ledge
  ; ground, sometimes a spike in the middle of a long stretch
  lda gen_ground
  sta col_ground,x
  lda spike_at
  cmp gen_len
  bne :+
  lda #1
  sta col_spike,x
: lda gem_at
  cmp gen_len
  bne @tiles
  lda gen_ground
  sec
  sbc #3
  sta col_gem,x
  jmp @tiles
@gap:
  lda #NO_GROUND
  sta col_ground,x
  lda gen_len
  cmp #1
  bne @tiles
  lda gen_ground
  sec
  sbc #5
  sta col_gem,x
  jmp @tiles
@ledge:
  lda #NO_GROUND
  sta col_ground,x
  lda gen_plat
  sta col_plat,x
  lda gen_len
  and #1
  beq @tiles
  lda gen_plat
  sec
  sbc #2
  sta col_gem,x
@tiles:
  ; rows 4-29 from the map entry
  ldy #0
@row:
  tya
  clc
  adc #FIELD_TOP
  sta tmp0               ; row
  lda #$00
  ldx colw
  ; ceiling
  ldx tmp0
  cpx #FIELD_TOP
  bne :+
  lda #$08
  jmp @put
: cpx #FIELD_TOP + 1
  bne :+
  lda gen_col
  and #3
  beq @put0
  lda #$07
  jmp @put
@put0:
  lda #$08
  jmp @put
: ldx colw
  lda tmp0
  cmp col_ground,x
  bcc @above
  bne :+
  lda #$02
  jmp @put
: lda #$03
  jmp @put
@above:
  lda tmp0
  cmp col_plat,x
  bne :+
  lda #$04
  jmp @put
: lda col_spike,x
  beq :+
  lda tmp0
  clc
  adc #1
  cmp col_ground,x
  bne :+
  lda #$05
  jmp @put
: lda tmp0
  cmp col_gem,x
  bne :+
  lda #$06
  jmp @put
: ; cave dust here and there
  lda gen_col
  eor tmp0
  and #7
  bne :+
  lda tmp0
  and #3
  bne :+
  lda #$09
  jmp @put
: lda #0
@put:
  sta col_buf,y
  iny
  cpy #30 - FIELD_TOP
  beq :+
  jmp @row
: rts
.endproc
.segment "ZEROPAGE"
spike_at: .res 1
gem_at:   .res 1
.segment "CODE"

; Chooses the next stretch: ground (maybe raised or lowered, maybe with a spike), a pit, or a
; pit crossed by a ledge. Pits grow with speed.
.proc next_stretch
  lda #$FF
  sta spike_at
  sta gem_at
  lda gen_mode
  beq @after_ground
  ; after a pit or ledge: ground again
  lda #0
  sta gen_mode
  lda #4
  jsr rand_range
  clc
  adc #3
  sta gen_len
  jmp @ground_height
@after_ground:
  lda gen_col+1          ; a long run-up before the first pit or spike
  bne :+
  lda gen_col
  cmp #40
  bcc @runway
:
  lda #10
  jsr rand_range
  cmp #4
  bcc @more_ground
  cmp #7
  bcc @pit
  ; a ledge over a pit
  lda #2
  sta gen_mode
  lda #3
  jsr rand_range
  clc
  adc #4
  sta gen_len
  lda #2
  jsr rand_range
  clc
  adc #3
  sta tmp0
  lda gen_ground
  sec
  sbc tmp0
  sta gen_plat
  rts
@pit:
  lda #1
  sta gen_mode
  ; 2 + (speed - 1.5) ... at most 5 columns
  lda speed+1
  clc
  adc #1
  sta tmp0
  lda #2
  jsr rand_range
  clc
  adc tmp0
  cmp #6
  bcc :+
  lda #5
: sta gen_len
  rts
@runway:
  lda #8
  sta gen_len
  lsr a
  sta gem_at
  jmp @ground_height
@more_ground:
  lda #0
  sta gen_mode
  lda #6
  jsr rand_range
  clc
  adc #5
  sta gen_len
  lsr a
  sta gem_at
  lda #2
  jsr rand_range
  beq @ground_height
  lda gen_len
  lsr a
  lsr a
  sta spike_at
@ground_height:
  lda #3
  jsr rand_range
  clc
  adc gen_ground
  sec
  sbc #1
  cmp #19
  bcs :+
  lda #19
: cmp #26
  bcc :+
  lda #25
: sta gen_ground
  rts
.endproc

; ---- play ---------------------------------------------------------------------------------
.proc play_frame
  jsr pause_check
  bne @still
  jsr scroll_world
  jsr move_runner
  jsr glint
@still:
  jsr draw_score
  jmp draw_runner
.endproc

; START in play pauses and resumes. Returns with Z clear while paused.
pause_check_at NT_ADDR(0, 13, 2)

; Camera forward by the speed; a new column comes in at the right edge.
.proc scroll_world
  clc
  lda cam
  adc speed
  sta cam
  lda cam+1
  adc speed+1
  sta cam+1
  bcc :+
  inc cam+2
: lda cam+1
  sta split_x
  lda cam+2
  and #1
  sta split_nt
  ; score: one point per 8 pixels, speed up every 512 pixels
  lda cam+1
  lsr a
  lsr a
  lsr a
  cmp dist_sub
  beq @nocount
  sta dist_sub
  inc score
  bne :+
  inc score+1
  bne :+
  lda #$FF               ; the top: the score holds there
  sta score
  sta score+1
: lda #1
  sta score_dirty
  lda score
  and #63
  bne @nocount
  lda speed+1
  cmp #>SPEED_MAX
  bcs @nocount
  lda speed
  clc
  adc #$20
  sta speed
  bcc @nocount
  inc speed+1
  lda #SFX_FAST
  jsr sfx_play
@nocount:
  ; column due: gen_col < cam / 8 + 34
  lda cam+2
  sta tmp1
  lda cam+1
  lsr tmp1
  ror a
  lsr tmp1
  ror a
  lsr tmp1
  ror a
  clc
  adc #34
  sta tmp0
  lda tmp1
  adc #0
  sta tmp1
  lda gen_col
  cmp tmp0
  lda gen_col+1
  sbc tmp1
  bcc :+
  rts
: jsr gen_column
  lda gen_col
  and #63
  jsr column_address
  ldy #(30 - FIELD_TOP) | $80
  jsr vram_hdr
  ldy #0
: lda col_buf,y
  jsr vram_byte
  iny
  cpy #30 - FIELD_TOP
  bne :-
  inc gen_col
  bne :+
  inc gen_col+1
: rts
.endproc

; Table column (0-63) under screen x A: in X. Clobbers tmp0.
.proc column_at
  clc
  adc cam+1
  sta tmp0
  lda cam+2
  adc #0
  lsr a                  ; carry = bit 8 of the world x: which table
  lda tmp0
  ror a
  lsr a
  lsr a
  tax
  rts
.endproc

.proc move_runner
  ; jump: A on the ground; holding A keeps the rise going for a while
  lda on_ground
  beq @air
  lda pad_pressed
  and #BTN_A
  beq @gravity
  lda #<-JUMP_V
  sta vy
  lda #>-JUMP_V
  sta vy+1
  lda #0
  sta on_ground
  lda #10
  sta jump_hold
  lda #SFX_JUMP
  jsr sfx_play
  jmp @gravity
@air:
  lda jump_hold
  beq @gravity
  dec jump_hold
  lda pad_held
  and #BTN_A
  bne @move              ; held: no gravity yet
  lda #0
  sta jump_hold
@gravity:
  lda on_ground
  bne @move
  clc
  lda vy
  adc #GRAVITY
  sta vy
  lda vy+1
  adc #0
  sta vy+1
  bmi @move
  cmp #6
  bcc @move
  lda #6
  sta vy+1
  lda #0
  sta vy
@move:
  lda py+1
  clc
  adc #16
  sta prev_feet
  clc
  lda py
  adc vy
  sta py
  lda py+1
  adc vy+1
  sta py+1
  ; below the screen: gone
  cmp #232
  bcc :+
  cmp #248
  bcs :+
  jmp die
: ; landing: falling feet crossing the top of ground or a ledge under either foot
  lda vy+1
  bmi @spikes
  lda #RUNNER_X + 3
  jsr land_check
  bcs @landed
  lda #RUNNER_X + 12
  jsr land_check
  bcs @landed
  lda #0
  sta on_ground
  jmp @spikes
@landed:
  ; A = surface row
  asl a
  asl a
  asl a
  sec
  sbc #16
  sta py+1
  lda #0
  sta py
  sta vy
  sta vy+1
  lda on_ground
  bne :+
  lda #SFX_LAND
  jsr sfx_play
: lda #1
  sta on_ground
@spikes:
  lda #RUNNER_X + 8
  jsr column_at
  lda col_spike,x
  beq @gems
  lda py+1
  clc
  adc #16
  lsr a
  lsr a
  lsr a
  cmp col_ground,x
  bcc @gems
  jmp die
@gems:
  lda #RUNNER_X + 8
  jsr column_at
  lda col_gem,x
  beq @done
  ; gem row against the runner's rows
  asl a
  asl a
  asl a
  sec
  sbc py+1
  clc
  adc #6
  cmp #22
  bcs @done
  lda col_gem,x
  sta tmp2
  lda #0
  sta col_gem,x
  stx colw
  ; clear the tile: table column colw, row tmp2
  lda tmp2
  asl a
  asl a
  asl a
  asl a
  asl a
  sta tmp1
  lda tmp2
  lsr a
  lsr a
  lsr a
  ora #$20
  ldy colw
  cpy #32
  bcc :+
  ora #$04
: sta tmp0
  lda colw
  and #31
  ora tmp1
  tax
  lda tmp0
  ldy #1
  jsr vram_hdr
  lda #0
  jsr vram_byte
  inc gems
  lda score
  clc
  adc #25
  sta score
  bcc :+
  inc score+1
  bne :+
  lda #$FF               ; the top: the score holds there
  sta score
  sta score+1
: lda #1
  sta score_dirty
  lda #SFX_GEM
  jsr sfx_play
@done:
  inc anim
  rts
.endproc

; A = screen x of a foot: carry set and A = the surface row if the feet reached it this frame.
.proc land_check
  jsr column_at
  lda py+1
  clc
  adc #16
  sta tmp1               ; feet now
  ldy #0
@try:
  lda col_ground,x
  cpy #0
  beq :+
  lda col_plat,x
  beq @next
: cmp #NO_GROUND
  beq @next
  sta tmp2
  asl a
  asl a
  asl a                  ; surface line
  cmp prev_feet
  bcc @next              ; already below it (ran past a step from the side)
  cmp tmp1
  beq @yes
  bcs @next              ; still above it
@yes:
  lda tmp2
  sec
  rts
@next:
  iny
  cpy #2
  bne @try
  ; standing still on a surface also counts
  lda on_ground
  beq @no
  lda tmp1
  lsr a
  lsr a
  lsr a
  cmp col_ground,x
  beq @stay
  cmp col_plat,x
  beq @stay
  ; a step one row up in front: climb it
  clc
  adc #$FF
  cmp col_ground,x
  beq @stay
@no:
  clc
  rts
@stay:
  sec
  rts
.endproc

.proc die
  lda #ST_DEAD
  sta state
  lda #90
  sta dead_t
  lda #<-$0300
  sta vy
  lda #>-$0300
  sta vy+1
  lda #SFX_DIE
  jsr sfx_play
  lda #0
  jsr dmc_play
  jsr music_stop
  ; a new best?
  lda score
  ldy score+1
  jsr best_update
  lda #1
  sta score_dirty
  rts
.endproc

.proc dead_frame
  lda state
  cmp #ST_OVER
  beq @over
  ; the runner tumbles off the screen
  clc
  lda vy
  adc #GRAVITY
  sta vy
  lda vy+1
  adc #0
  sta vy+1
  clc
  lda py
  adc vy
  sta py
  lda py+1
  adc vy+1
  sta py+1
  jsr draw_score
  jsr draw_runner
  dec dead_t
  bne @done
  lda #ST_OVER
  sta state
  lda #2
  jsr music_play
  print_at NT_ADDR(0, 1, 2), txt_over
@done:
  rts
@over:
  lda pad_pressed
  and #BTN_START
  beq @done
  jmp show_title
.endproc
txt_over: .byte "   GAME OVER    PRESS START    ", 0

; Every 8 frames the gem tile in the pattern RAM flips between its two frames.
.proc glint
  inc gem_t
  lda gem_t
  and #7
  bne @done
  lda gem_frame
  eor #16
  sta gem_frame
  lda #$00
  ldx #$60               ; tile $06 at $0060
  ldy #16
  jsr vram_hdr
  ldy gem_frame
  lda #16
  sta tmp0
: lda gem_ram,y
  sty tmp1
  jsr vram_byte
  ldy tmp1
  iny
  dec tmp0
  bne :-
@done:
  rts
.endproc

.proc draw_score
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
  lda gems
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 18, 1)
  ldx #<NT_ADDR(0, 18, 1)
  ldy #2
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

.proc draw_runner
  lda #RUNNER_X
  sta spr_x
  lda py+1
  cmp #236
  bcs @done
  sta spr_y
  lda #0
  sta spr_attr
  lda state
  cmp #ST_PLAY
  beq :+
  lda #$80               ; upside down when hit
  sta spr_attr
: ld_ptr0 meta_jump
  lda on_ground
  beq @draw
  ld_ptr0 meta_run_a
  lda anim
  and #8
  beq @draw
  ld_ptr0 meta_run_b
@draw:
  jmp oam_meta
@done:
  rts
.endproc
meta_run_a: .byte 0,0,$00,0, 8,0,$01,0, 0,8,$02,0, 8,8,$03,0, $80
meta_run_b: .byte 0,0,$04,0, 8,0,$05,0, 0,8,$06,0, 8,8,$07,0, $80
meta_jump:  .byte 0,0,$08,0, 8,0,$09,0, 0,8,$0A,0, 8,8,$0B,0, $80

.segment "RODATA"
palette:
  .byte $0C, $07, $17, $2A,  $0C, $1C, $0F, $30,  $0C, $07, $17, $2A,  $0C, $16, $26, $37
  .byte $0C, $16, $27, $30,  $0C, $16, $27, $30,  $0C, $16, $27, $30,  $0C, $30, $30, $30

; ---- sound --------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:
  .byte 1, 2
  .addr sfx_jump
  .byte 1, 3
  .addr sfx_gem
  .byte 0, 6
  .addr sfx_die
  .byte 1, 4
  .addr sfx_start
  .byte 0, 2
  .addr sfx_fast
  .byte 3, 1
  .addr sfx_land

sfx_jump:  .byte INS+3, SLIDE, <-12, DUR+10, C5, SEND
sfx_gem:   .byte INS+3, DUR+3, E6, B6, DUR+8, E7, SEND
sfx_die:   .byte INS+4, SLIDE, 6, DUR+45, G5, SEND
sfx_start: .byte INS+3, DUR+3, G4, C5, E5, DUR+8, G5, SEND
sfx_fast:  .byte INS+1, DUR+4, C6, D6, DUR+8, E6, SEND
sfx_land:  .byte INS+5, DUR+3, $0B, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: G major, bouncy.
title_sq1:
  .byte INS+1
  .byte DUR+8, G5, B5, D6, B5, DUR+16, C6, A5
  .byte DUR+8, Fs5, A5, D6, A5, DUR+16, B5, G5
  .byte DUR+8, E5, G5, C6, G5, DUR+16, A5, Fs5
  .byte DUR+8, D5, Fs5, A5, C6, DUR+32, B5
  s_jump title_sq1
title_sq2:
  .byte INS+13, DUR+16
  .byte B4, D5, A4, C5, A4, D5, G4, B4, G4, C5, E4, A4, Fs4, A4, DUR+32, G4
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+8
  .byte G3, REST, D4, REST, C4, REST, G3, REST
  .byte D4, REST, A3, REST, G3, REST, D4, REST
  .byte C4, REST, G3, REST, D4, REST, A3, REST
  .byte D4, REST, Fs3, REST, G3, REST, D3, REST
  s_jump title_tri
title_noise:
  .byte DUR+8
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01
  s_jump title_noise

; In play: a quick running beat.
play_sq1:
  .byte INS+8, DUR+5
  .byte G5, REST, G5, A5, B5, REST, D6, REST
  .byte C6, REST, B5, A5, G5, REST, E5, REST
  .byte Fs5, REST, Fs5, G5, A5, REST, C6, REST
  .byte B5, A5, G5, Fs5, DUR+20, G5
  .byte DUR+40, REST, REST, REST, REST
  s_jump play_sq1
; Offbeat chord plucks (G C D G-D with the bass); effects borrow this channel.
play_sq2:
  .byte INS+2, DUR+5
  .byte REST, B4, REST, D5, REST, B4, REST, D5
  .byte REST, C5, REST, E5, REST, C5, REST, E5
  .byte REST, A4, REST, D5, REST, A4, REST, D5
  .byte REST, B4, REST, D5, REST, A4, REST, Fs4
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+5
  .byte G3, G4, G3, G4, G3, G4, G3, G4, C4, C5, C4, C5, C4, C5, C4, C5
  .byte D4, D5, D4, D5, D4, D5, D4, D5, G3, G4, G3, G4, D4, D5, D4, D5
  s_jump play_tri
play_noise:
  .byte DUR+5
  .byte DMCX+0, INS+5, $01, INS+5, $02, INS+6, $07, INS+5, $02
  s_jump play_noise

over_sq1: .byte INS+1, DUR+10, D5, C5, B4, A4, DUR+40, G4, SEND
over_tri: .byte INS+15, DUR+40, G4, DUR+40, G3, SEND
