; Skyfire: a vertical shooter. Fly up through space, shoot the drones, divers and gunships,
; dodge their fire; waves come faster the longer you last. Three ships. Mapper 4 (MMC3): the
; scanline interrupt splits the screen so the score bar stays still under the scrolling
; playfield; program pages hold the wave script and the title screen, pattern pages animate
; the stars and the enemies.
.include "octo.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len
.import waves, WAVE_COUNT, draw_title
.export game_boot, game_nmi, game_irq

.segment "HEADER"
  .byte "NES", $1A
  .byte 4                ; 4 x 16 KiB program ROM (8 pages of 8 KiB)
  .byte 2                ; 2 x 8 KiB pattern ROM
  .byte $43              ; mapper 4, vertical mirroring, battery
  .byte $00
  .res 8, 0

MMC3_SELECT  = $8000
MMC3_DATA    = $8001
MMC3_MIRROR  = $A000
MMC3_RAM     = $A001
MMC3_LATCH   = $C000
MMC3_RELOAD  = $C001
MMC3_IRQ_OFF = $E000
MMC3_IRQ_ON  = $E001

SPLIT_LINE = 216         ; first line of the score bar
FIELD_BOTTOM = 200       ; lowest top line of the ship

ST_TITLE = 0
ST_PLAY  = 1
ST_OVER  = 2

MAX_SHOTS = 5
MAX_ENEMIES = 7
MAX_EBULLETS = 6
MAX_BOOMS = 4

SFX_SHOT  = 0
SFX_HIT   = 1
SFX_KILL  = 2
SFX_DIE   = 3
SFX_START = 4
SFX_EFIRE = 5
SFX_BOOM  = 6

.segment "ZEROPAGE"
bank_select: .res 1      ; last value written to $8000 (the NMI puts it back)
state:    .res 1
scroll:   .res 1         ; playfield scroll line 0-239
row_next: .res 1         ; playfield row to generate next
sub_line: .res 1
edge_l:   .res 1         ; station wall widths at the two sides
edge_r:   .res 1
px:       .res 1
py:       .res 1
lives:    .res 1
invuln:   .res 1
cooldown: .res 1
score:    .res 2         ; tens of points
level:    .res 1
wave_pos: .res 1
spawn_t:  .res 1
anim_t:   .res 1
chr_frame: .res 1
dead_t:   .res 1
status_dirty: .res 1
over_t:   .res 1
ent_tmp:  .res 1
hit_x:    .res 1
hit_y:    .res 1

.segment "BSS"
shot_x:  .res MAX_SHOTS
shot_y:  .res MAX_SHOTS   ; 0 = free
en_type: .res MAX_ENEMIES ; $FF = free
en_x:    .res MAX_ENEMIES
en_y:    .res MAX_ENEMIES
en_t:    .res MAX_ENEMIES
en_hp:   .res MAX_ENEMIES
en_dx:   .res MAX_ENEMIES
en_flash: .res MAX_ENEMIES
eb_x:    .res MAX_EBULLETS
eb_y:    .res MAX_EBULLETS ; 0 = free
eb_dx:   .res MAX_EBULLETS
eb_fx:   .res MAX_EBULLETS ; fraction of x
eb_dy:   .res MAX_EBULLETS
bm_x:    .res MAX_BOOMS
bm_y:    .res MAX_BOOMS
bm_t:    .res MAX_BOOMS    ; 0 = free
row_buf: .res 32

.segment "CODE"

; Sets MMC3 bank register X to A (keeps the shadow right for the NMI).
.proc mmc3_bank
  stx bank_select
  stx MMC3_SELECT
  sta MMC3_DATA
  rts
.endproc

.proc game_boot
  lda #0
  sta MMC3_MIRROR        ; vertical: the playfield table wraps onto itself going up
  sta MMC3_IRQ_OFF
  lda #$80
  sta MMC3_RAM           ; work RAM on and writable (the best score lives there)
  ldx #0
@regs:
  stx MMC3_SELECT
  lda boot_banks,x
  sta MMC3_DATA
  inx
  cpx #8
  bne @regs
  rts
boot_banks: .byte 0, 2, 6, 7, 9, 10, 0, 1   ; R0-R5 pattern pages, R6-R7 program pages
.endproc

; In vblank: arm the split for this frame, animate the pattern pages.
.proc game_nmi
  lda #SPLIT_LINE - 1     ; the interrupt comes at the end of line (latch)
  sta MMC3_IRQ_OFF
  sta MMC3_LATCH
  sta MMC3_RELOAD
  sta MMC3_IRQ_ON
  lda ppu_mask
  beq @same              ; rendering off: the main loop may be writing the PPU
  lda anim_t
  and #15
  bne @same
  lda chr_frame
  eor #1
  sta chr_frame
  ldx #1
  stx MMC3_SELECT
  asl a
  clc
  adc #2                 ; background $0800: page 2 or 4
  sta MMC3_DATA
  ldx #3
  stx MMC3_SELECT
  lda chr_frame
  clc
  adc #7                 ; enemies $1400: page 7 or 8
  sta MMC3_DATA
@same:
  inc anim_t
  lda bank_select
  sta MMC3_SELECT
  rts
.endproc

; The split: the rest of the screen shows the score bar (name table $2400, rows 0-2).
.proc game_irq
  pha
  sta MMC3_IRQ_OFF       ; acknowledge
  bit PPUSTATUS
  lda #$04               ; $0400: name table 1, row 0, fine line 0 ($24 would start at line 2)
  sta PPUADDR
  lda #$00
  sta PPUADDR
  pla
  rti
.endproc

.proc game_main
  jsr best_check          ; the best score kept in battery RAM
  lda #CTRL_NMI | CTRL_SPR_1000
  sta ppu_ctrl
  cli                    ; the split needs the scanline interrupt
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

.proc show_title
  jsr ppu_off
  jsr vram_clear_nt
  lda #2                 ; title screen data: program page 2 at $8000 for the moment
  ldx #6
  jsr mmc3_bank
  jsr draw_title
  lda #0
  ldx #6
  jsr mmc3_bank
  jsr draw_status_direct
  ppu_addr NT_ADDR(1, 0, 1)
  ld_ptr0 txt_title_bar
  jsr print_direct
  ; the best score (tens of points, as in the score bar) on the title
  ppu_addr NT_ADDR(0, 10, 21)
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
  lda #'0'
  sta PPUDATA
  lda #ST_TITLE
  sta state
  lda #0
  sta scroll_y
  sta scroll
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

.proc title_frame
  blink_text_at NT_ADDR(1, 10, 1), txt_push, txt_blank
  lda pad_pressed
  and #BTN_START
  beq :+
  seed_and_start_sound
  jmp start_game
: rts
.endproc
txt_push:  .byte "PUSH START  ", 0
txt_title_bar: .byte "                                ", 0
txt_best:  .byte "BEST ", 0
txt_blank: .byte "            ", 0

.proc start_game
  jsr ppu_off
  lda #0
  sta paused
  ; the playfield: a fresh starfield over all 30 rows
  lda #2
  sta edge_l
  sta edge_r
  lda #29
  sta row_next
@rows:
  jsr make_row
  lda row_next
  jsr row_address
  bit PPUSTATUS
  sta PPUADDR
  stx PPUADDR
  ldx #0
: lda row_buf,x
  sta PPUDATA
  inx
  cpx #32
  bne :-
  dec row_next
  bpl @rows
  lda #29
  sta row_next
  ; attributes of the playfield: palette 0
  ppu_addr $23C0
  lda #0
  ldx #64
: sta PPUDATA
  dex
  bne :-
  lda #0
  sta scroll
  sta scroll_y
  sta sub_line
  sta score
  sta score+1
  sta level
  sta wave_pos
  sta invuln
  sta dead_t
  lda #3
  sta lives
  lda #60
  sta spawn_t
  lda #120
  sta px
  lda #180
  sta py
  ldx #MAX_ENEMIES - 1
  lda #$FF
: sta en_type,x
  dex
  bpl :-
  lda #0
  ldx #MAX_SHOTS - 1
: sta shot_y,x
  dex
  bpl :-
  ldx #MAX_EBULLETS - 1
: sta eb_y,x
  dex
  bpl :-
  ldx #MAX_BOOMS - 1
: sta bm_t,x
  dex
  bpl :-
  lda #90
  sta invuln
  jsr draw_status_direct
  lda #ST_PLAY
  sta state
  lda #1
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc

; A = row: X = low, A = high byte of its address in name table 0.
.proc row_address
  pha
  asl a
  asl a
  asl a
  asl a
  asl a
  tax
  pla
  lsr a
  lsr a
  lsr a
  ora #$20
  rts
.endproc

; Builds the next playfield row in row_buf: stars, and station walls that wander in and out.
.proc make_row
  ldx #31
  lda #$80
: sta row_buf,x
  dex
  bpl :-
  ; two or three stars
  ldy #3
@star:
  lda #32
  jsr rand_range
  tax
  lda #3
  jsr rand_range
  clc
  adc #$81
  sta row_buf,x
  dey
  bne @star
  ; walls: random walk of each width in 0-5
  jsr rand8
  and #7
  tax
  lda walk,x
  clc
  adc edge_l
  jsr clamp_edge
  sta edge_l
  jsr rand8
  and #7
  tax
  lda walk,x
  clc
  adc edge_r
  jsr clamp_edge
  sta edge_r
  ; left wall: columns 0 .. edge_l - 1, its slope (solid on the left) at the inner edge
  ldx edge_l
  beq @right
  dex
  lda #$86
  sta row_buf,x
@lfill:
  dex
  bmi @right
  jsr wall_tile
  sta row_buf,x
  jmp @lfill
@right:
  lda edge_r
  beq @done
  lda #32
  sec
  sbc edge_r
  tax
  lda #$85
  sta row_buf,x
@rfill:
  inx
  cpx #32
  bcs @done
  jsr wall_tile
  sta row_buf,x
  jmp @rfill
@done:
  rts
walk: .byte 0, 0, 0, 0, 0, 1, <-1, 0
.endproc

.proc clamp_edge
  bpl :+
  lda #0
: cmp #6
  bcc :+
  lda #5
: rts
.endproc

.proc wall_tile
  jsr rand8
  and #7
  tay
  lda wall_tiles,y
  rts
wall_tiles: .byte $84, $84, $84, $88, $84, $87, $84, $88
.endproc

; Rendering off: the score bar in name table 1.
.proc draw_status_direct
  ppu_addr NT_ADDR(1, 0, 0)
  lda #$60
  ldx #32
: sta PPUDATA
  dex
  bne :-
  ppu_addr NT_ADDR(1, 0, 1)
  ld_ptr0 txt_status
  jsr print_direct
  ppu_addr NT_ADDR(1, 0, 2)
  lda #0
  ldx #32
: sta PPUDATA
  dex
  bne :-
  ; the bar in palette 1
  ppu_addr $27C0
  lda #$55
  ldx #8
: sta PPUDATA
  dex
  bne :-
  lda #1
  sta status_dirty
  rts
.endproc
txt_status: .byte " SCORE 000000  SHIPS 3  WAVE 01 ", 0

.proc draw_status
  lda status_dirty
  beq @done
  lda #0
  sta status_dirty
  lda score
  ldx score+1
  jsr num_to_dec
  lda #>NT_ADDR(1, 7, 1)
  ldx #<NT_ADDR(1, 7, 1)
  ldy #5
  jsr print_dec
  lda lives
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(1, 21, 1)
  ldx #<NT_ADDR(1, 21, 1)
  ldy #1
  jsr print_dec
  lda level
  clc
  adc #1
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(1, 29, 1)
  ldx #<NT_ADDR(1, 29, 1)
  ldy #2
  jsr print_dec
@done:
  rts
.endproc

; ---- play ---------------------------------------------------------------------------------
; START in play pauses and resumes. Returns with Z clear while paused.
.proc pause_check
  lda pad_pressed
  and #BTN_START
  beq @same
  lda paused
  eor #1
  sta paused
  bne @on
  print_at NT_ADDR(1, 15, 1), txt_status + 15
  lda #1
  sta status_dirty       ; the ships and the wave again
  jmp @same
@on:
  print_at NT_ADDR(1, 15, 1), txt_paused
@same:
  lda paused
  rts
.endproc
txt_paused: .byte "      PAUSED    ", 0
.segment "ZEROPAGE"
paused: .res 1
.segment "CODE"

.proc play_frame
  jsr pause_check
  beq @run
  jsr draw_status
  jmp draw_all
@run:
  jsr scroll_field
  jsr move_ship
  jsr move_shots
  jsr spawn_enemies
  jsr move_enemies
  jsr move_ebullets
  jsr collisions
  jsr draw_status
  jmp draw_all
.endproc

; One line up per frame; each new row is written just above the visible top.
.proc scroll_field
  lda scroll
  bne :+
  lda #240
: sec
  sbc #1
  sta scroll
  sta scroll_y
  and #7
  cmp #7
  bne @done
  ; the row now entering at the top: (scroll / 8) - 1, wrapping in 30
  lda scroll
  lsr a
  lsr a
  lsr a
  sec
  sbc #1
  bpl :+
  lda #29
: sta row_next
  jsr make_row
  lda row_next
  jsr row_address
  ldy #32
  jsr vram_hdr
  ldy #0
: lda row_buf,y
  jsr vram_byte
  iny
  cpy #32
  bne :-
@done:
  rts
.endproc

.proc move_ship
  lda dead_t
  beq @alive
  dec dead_t
  bne @gone
  ; back in, shielded for a while
  lda #120
  sta px
  lda #190
  sta py
  lda #120
  sta invuln
@gone:
  rts
@alive:
  lda invuln
  beq :+
  dec invuln
: lda pad_held
  and #BTN_LEFT
  beq :+
  lda px
  cmp #10
  bcc :+
  sec
  sbc #2
  sta px
: lda pad_held
  and #BTN_RIGHT
  beq :+
  lda px
  cmp #230
  bcs :+
  clc
  adc #2
  sta px
: lda pad_held
  and #BTN_UP
  beq :+
  lda py
  cmp #40
  bcc :+
  sec
  sbc #2
  sta py
: lda pad_held
  and #BTN_DOWN
  beq :+
  lda py
  cmp #FIELD_BOTTOM
  bcs :+
  clc
  adc #2
  sta py
  ; fire: A or B, held for auto fire
: lda cooldown
  beq :+
  dec cooldown
  rts
: lda pad_held
  and #BTN_A | BTN_B
  beq @nofire
  ldx #MAX_SHOTS - 1
@find:
  lda shot_y,x
  beq @free
  dex
  bpl @find
  rts
@free:
  lda px
  clc
  adc #4
  sta shot_x,x
  lda py
  sec
  sbc #4
  sta shot_y,x
  lda #7
  sta cooldown
  lda #SFX_SHOT
  jsr sfx_play
@nofire:
  rts
.endproc

.proc move_shots
  ldx #MAX_SHOTS - 1
@each:
  lda shot_y,x
  beq @next
  sec
  sbc #6
  bcs :+
  lda #0
: cmp #8
  bcs :+
  lda #0
: sta shot_y,x
@next:
  dex
  bpl @each
  rts
.endproc

; Reads the wave script (program page 0 at $8000): delay, kind, column.
.proc spawn_enemies
  dec spawn_t
  bne @done
  lda wave_pos
  asl a
  clc
  adc wave_pos
  tay
  lda waves+1,y
  sta ent_tmp
  lda waves+2,y
  sta hit_x
  ; delay, shorter on later waves (at least 10 frames)
  lda level
  asl a
  asl a
  sta hit_y
  lda waves,y
  sec
  sbc hit_y
  bcc :+
  cmp #10
  bcs :++
: lda #10
: sta spawn_t
  inc wave_pos
  lda wave_pos
  cmp #<WAVE_COUNT
  bcc :+
  lda #0
  sta wave_pos
  inc level
  lda #1
  sta status_dirty
: ; a free slot
  ldx #MAX_ENEMIES - 1
@find:
  lda en_type,x
  bmi @free
  dex
  bpl @find
@done:
  rts
@free:
  lda ent_tmp
  sta en_type,x
  lda hit_x
  cmp #$FF
  bne :+
  lda #200
  jsr rand_range
  clc
  adc #20
: sta en_x,x
  lda #8
  sta en_y,x
  lda #0
  sta en_t,x
  sta en_flash,x
  ldy ent_tmp
  lda enemy_hp,y
  sta en_hp,x
  lda #1
  sta en_dx,x
  rts
.endproc
enemy_hp: .byte 1, 1, 4

.proc move_enemies
  ldx #MAX_ENEMIES - 1
@each:
  lda en_type,x
  bpl :+
  jmp @next
: inc en_t,x
  lda en_flash,x
  beq :+
  dec en_flash,x
: lda en_type,x
  beq @drone
  cmp #1
  beq @diver
  jmp @gunship
@drone:
  ; down one line a frame, swinging side to side
  inc en_y,x
  lda en_t,x
  and #$1F
  bne :+
  lda en_dx,x
  eor #$FE               ; 1 <-> -1
  sta en_dx,x
: lda en_x,x
  clc
  adc en_dx,x
  sta en_x,x
  jmp @bounds
@diver:
  ; falls faster and faster and steers at the ship
  lda en_t,x
  lsr a
  lsr a
  lsr a
  lsr a
  clc
  adc #1
  cmp #4
  bcc :+
  lda #4
: clc
  adc en_y,x
  sta en_y,x
  lda en_t,x
  and #1
  bne @bounds
  lda en_x,x
  cmp px
  beq @bounds
  bcs :+
  inc en_x,x
  jmp @bounds
: dec en_x,x
  jmp @bounds
@gunship:
  ; comes down to a line, hovers and fires at the ship, then leaves
  lda en_t,x
  cmp #200
  bcs @leave
  lda en_y,x
  cmp #50
  bcs :+
  inc en_y,x
: lda en_t,x
  and #$3F
  cmp #$20
  bne @bounds
  jsr enemy_fire
  jmp @bounds
@leave:
  inc en_y,x
  inc en_y,x
@bounds:
  lda en_y,x
  cmp #SPLIT_LINE - 16    ; gone before it would reach the score bar
  bcc :+
  lda #$FF
  sta en_type,x
: lda en_x,x
  cmp #240
  bcc @next
  lda #$FF
  sta en_type,x
@next:
  dex
  bmi :+
  jmp @each
: rts
.endproc

; X = gunship: a shot aimed roughly at the ship.
.proc enemy_fire
  ldy #MAX_EBULLETS - 1
@find:
  lda eb_y,y
  beq @free
  dey
  bpl @find
  rts
@free:
  lda en_x,x
  clc
  adc #4
  sta eb_x,y
  lda en_y,x
  clc
  adc #12
  sta eb_y,y
  lda #0
  sta eb_fx,y
  lda #2
  sta eb_dy,y
  ; sideways speed in 1/16 pixels from the distance to the ship
  lda px
  sec
  sbc en_x,x
  cmp #$80
  ror a                  ; signed halve
  cmp #$80
  ror a
  cmp #$80
  ror a                  ; distance / 8 as 1/16 pixels per frame, about aimed
  sta eb_dx,y
  stx ent_tmp
  lda #SFX_EFIRE
  jsr sfx_play
  ldx ent_tmp
  rts
.endproc

.proc move_ebullets
  ldx #MAX_EBULLETS - 1
@each:
  lda eb_y,x
  beq @next
  clc
  adc eb_dy,x
  cmp #SPLIT_LINE - 8
  bcc :+
  lda #0
: sta eb_y,x
  ; x += dx / 16
  lda eb_dx,x
  asl a
  asl a
  asl a
  asl a
  clc
  adc eb_fx,x
  sta eb_fx,x
  lda eb_dx,x
  php
  lsr a
  lsr a
  lsr a
  lsr a
  plp
  bpl :+
  ora #$F0
: adc eb_x,x
  sta eb_x,x
  cmp #248
  bcc @next
  lda #0
  sta eb_y,x
@next:
  dex
  bpl @each
  rts
.endproc

; Shots against enemies, enemies and their shots against the ship.
.proc collisions
  ldx #MAX_ENEMIES - 1
@enemy:
  lda en_type,x
  bmi @next_enemy
  ldy #MAX_SHOTS - 1
@shot:
  lda shot_y,y
  beq @next_shot
  ; shot (x+2..x+5, y..y+7) against enemy (x..x+15, y..y+15)
  lda shot_x,y
  sec
  sbc en_x,x
  clc
  adc #4
  cmp #20
  bcs @next_shot
  lda shot_y,y
  sec
  sbc en_y,x
  clc
  adc #6
  cmp #22
  bcs @next_shot
  lda #0
  sta shot_y,y
  jsr hit_enemy
  lda en_type,x
  bmi @next_enemy
@next_shot:
  dey
  bpl @shot
  ; the enemy against the ship
  lda dead_t
  ora invuln
  bne @next_enemy
  lda en_x,x
  sec
  sbc px
  clc
  adc #12
  cmp #24
  bcs @next_enemy
  lda en_y,x
  sec
  sbc py
  clc
  adc #12
  cmp #24
  bcs @next_enemy
  jsr kill_enemy
  jsr ship_hit
@next_enemy:
  dex
  bpl @enemy
  ; enemy shots against the ship's core
  lda dead_t
  ora invuln
  bne @done
  ldx #MAX_EBULLETS - 1
@eb:
  lda eb_y,x
  beq @next_eb
  lda eb_x,x
  sec
  sbc px
  sec
  sbc #2
  cmp #10
  bcs @next_eb
  lda eb_y,x
  sec
  sbc py
  sec
  sbc #2
  cmp #10
  bcs @next_eb
  lda #0
  sta eb_y,x
  jmp ship_hit
@next_eb:
  dex
  bpl @eb
@done:
  rts
.endproc

; X = enemy (keeps X and Y).
.proc hit_enemy
  dec en_hp,x
  beq kill_enemy
  lda #6
  sta en_flash,x
  lda #SFX_HIT
  jmp sfx_play
.endproc

.proc kill_enemy
  sty ent_tmp
  lda en_x,x
  sta hit_x
  lda en_y,x
  sta hit_y
  jsr add_boom
  ldy en_type,x
  lda score
  clc
  adc enemy_score,y
  sta score
  bcc :+
  inc score+1
  bne :+
  lda #$FF               ; the top: the score holds there
  sta score
  sta score+1
: lda #$FF
  sta en_type,x
  lda #1
  sta status_dirty
  lda #SFX_KILL
  jsr sfx_play
  lda #SFX_BOOM
  jsr sfx_play
  ldy ent_tmp
  rts
.endproc
enemy_score: .byte 1, 2, 5

; An explosion at hit_x, hit_y. Keeps X and Y.
.proc add_boom
  txa
  pha
  ldx #MAX_BOOMS - 1
@find:
  lda bm_t,x
  beq @free
  dex
  bpl @find
  ldx #0                 ; all busy: reuse the oldest slot
@free:
  lda hit_x
  sta bm_x,x
  lda hit_y
  sta bm_y,x
  lda #24
  sta bm_t,x
  pla
  tax
  rts
.endproc

.proc ship_hit
  txa
  pha
  lda px
  sta hit_x
  lda py
  sta hit_y
  jsr add_boom
  lda #SFX_DIE
  jsr sfx_play
  lda #0
  jsr dmc_play
  lda #1
  sta status_dirty
  dec lives
  bne @again
  lda #ST_OVER
  sta state
  lda #150
  sta over_t
  lda #2
  jsr music_play
  lda score
  ldy score+1
  jsr best_update
  jsr draw_status        ; the final score now, then the message over ships and wave
  print_at NT_ADDR(1, 15, 1), txt_over
  jmp @done
@again:
  lda #80
  sta dead_t
@done:
  pla
  tax
  rts
.endproc
txt_over: .byte "     GAME OVER  ", 0

.proc over_frame
  jsr move_enemies
  jsr move_ebullets
  lda over_t
  beq :+
  dec over_t
  jmp draw_all
: lda pad_pressed
  and #BTN_START
  beq :+
  jmp show_title
: jmp draw_all
.endproc

; ---- sprites ------------------------------------------------------------------------------
.proc draw_all
  ; the ship, blinking while shielded
  lda dead_t
  bne @noship
  lda state
  cmp #ST_OVER
  beq @noship
  lda invuln
  and #4
  bne @noship
  lda px
  sta spr_x
  lda py
  sta spr_y
  lda #0
  sta spr_attr
  ld_ptr0 meta_ship
  jsr oam_meta
@noship:
  ; shots
  ldx #MAX_SHOTS - 1
@shot:
  lda shot_y,x
  beq @nshot
  sta spr_y
  lda shot_x,x
  sta spr_x
  lda #2
  sta spr_tile
  lda #0
  sta spr_attr
  stx ent_tmp
  jsr oam_put
  ldx ent_tmp
@nshot:
  dex
  bpl @shot
  ; enemy shots
  ldx #MAX_EBULLETS - 1
@eb:
  lda eb_y,x
  beq @neb
  sta spr_y
  lda eb_x,x
  sta spr_x
  lda #3
  sta spr_tile
  lda #3
  sta spr_attr
  stx ent_tmp
  jsr oam_put
  ldx ent_tmp
@neb:
  dex
  bpl @eb
  ; enemies: the drawing order turns every frame so crowded lines flicker instead of losing
  ; the same enemy
  lda nmi_count
  and #7
  sta tmp1
  ldy #MAX_ENEMIES
@enemy:
  ldx tmp1
  lda en_type,x
  bmi @nen
  tax
  lda meta_enemy_lo,x
  sta ptr0
  lda meta_enemy_hi,x
  sta ptr0+1
  lda enemy_pal,x
  ldx tmp1
  sta spr_attr
  lda en_flash,x
  beq :+
  lda #3
  sta spr_attr
: lda en_x,x
  sta spr_x
  lda en_y,x
  sta spr_y
  tya
  pha
  jsr oam_meta
  pla
  tay
@nen:
  inc tmp1
  lda tmp1
  cmp #MAX_ENEMIES
  bcc :+
  lda #0
  sta tmp1
: dey
  bne @enemy
  ; explosions
  ldx #MAX_BOOMS - 1
@boom:
  lda bm_t,x
  beq @nboom
  dec bm_t,x
  lda bm_x,x
  sta spr_x
  lda bm_y,x
  sta spr_y
  lda #2
  sta spr_attr
  lda bm_t,x
  cmp #12
  lda #<meta_boom_big
  ldy #>meta_boom_big
  bcc :+
  lda #<meta_boom_small
  ldy #>meta_boom_small
: sta ptr0
  sty ptr0+1
  stx ent_tmp
  jsr oam_meta
  ldx ent_tmp
@nboom:
  dex
  bpl @boom
  rts
.endproc
enemy_pal: .byte 1, 2, 1
meta_enemy_lo: .lobytes meta_drone, meta_diver, meta_gunship
meta_enemy_hi: .hibytes meta_drone, meta_diver, meta_gunship

meta_ship:     .byte 0,0,$00,0,  8,0,$01,0,  0,8,$10,0,  8,8,$11,0,  $80
meta_drone:    .byte 0,0,$40,0,  8,0,$41,0,  0,8,$50,0,  8,8,$51,0,  $80
meta_diver:    .byte 0,0,$42,0,  8,0,$43,0,  0,8,$52,0,  8,8,$53,0,  $80
meta_gunship:  .byte 0,0,$44,0,  8,0,$45,0,  0,8,$54,0,  8,8,$55,0,  $80
meta_boom_small: .byte 0,0,$80,0, 8,0,$81,0, 0,8,$90,0, 8,8,$91,0, $80
meta_boom_big:   .byte 0,0,$82,0, 8,0,$83,0, 0,8,$92,0, 8,8,$93,0, $80

.segment "RODATA"
palette:
  .byte $0F, $00, $10, $30,  $0F, $10, $00, $30,  $0F, $12, $22, $32,  $0F, $17, $27, $37
  .byte $0F, $16, $21, $30,  $0F, $06, $16, $28,  $0F, $07, $27, $30,  $0F, $16, $28, $30

; ---- sound --------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:
  .byte 1, 1
  .addr sfx_shot
  .byte 1, 2
  .addr sfx_hit
  .byte 1, 3
  .addr sfx_kill
  .byte 0, 6
  .addr sfx_die
  .byte 1, 4
  .addr sfx_start
  .byte 1, 1
  .addr sfx_efire
  .byte 3, 4
  .addr sfx_boom

sfx_shot:  .byte INS+14, SLIDE, 20, DUR+6, C6, SEND
sfx_hit:   .byte INS+3, DUR+3, G4, D4, SEND
sfx_kill:  .byte INS+4, SLIDE, 10, DUR+10, G4, SEND
sfx_die:   .byte INS+4, SLIDE, 5, DUR+50, C5, SEND
sfx_start: .byte INS+3, DUR+3, C5, G5, C6, G6, DUR+10, C7, SEND
sfx_efire: .byte INS+3, SLIDE, <-8, DUR+8, A4, SEND
sfx_boom:  .byte INS+11, DUR+24, $0D, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: E minor, slow and wide.
title_sq1:
  .byte INS+1
  .byte DUR+24, E5, DUR+12, G5, B5, DUR+24, A5, DUR+12, G5, Fs5
  .byte DUR+36, E5, DUR+12, D5, DUR+48, B4
  .byte DUR+24, C5, DUR+12, E5, G5, DUR+24, Fs5, DUR+12, E5, D5
  .byte DUR+36, E5, DUR+12, Fs5, DUR+48, G5
  s_jump title_sq1
title_sq2:
  .byte INS+2, DUR+6
  .byte E4, B4, E5, B4, E4, B4, E5, B4, E4, B4, E5, B4, E4, B4, E5, B4
  .byte D4, A4, D5, A4, D4, A4, D5, A4, D4, A4, D5, A4, D4, A4, D5, A4
  .byte C4, G4, C5, G4, C4, G4, C5, G4, C4, G4, C5, G4, C4, G4, C5, G4
  .byte B3, Fs4, B4, Fs4, B3, Fs4, B4, Fs4, B3, Fs4, B4, Fs4, B3, Fs4, B4, Fs4
  s_jump title_sq2
title_tri:
  .byte INS+7, DUR+48
  .byte E4, E4, D4, D4, C4, C4, B3, B3
  s_jump title_tri
title_noise:
  .byte DUR+12
  .byte DMCX+0, INS+5, $01, INS+5, $03, INS+5, $01, INS+6, $07, INS+5, $01, INS+5, $03, INS+5, $01
  .byte DMCX+0, INS+5, $01, INS+5, $03, INS+5, $01, INS+6, $07, INS+5, $01, INS+6, $06, INS+6, $05
  s_jump title_noise

; In play: a driving E minor pulse.
play_sq1:
  .byte INS+8, DUR+6
  .byte E5, E5, G5, E5, A5, E5, B5, A5
  .byte G5, G5, Fs5, G5, E5, D5, E5, REST
  .byte C5, C5, E5, C5, G5, C5, A5, G5
  .byte Fs5, Fs5, E5, Fs5, D5, B4, D5, REST
  s_jump play_sq1
; Offbeat chord plucks (Em C D with the bass); effects borrow this channel.
play_sq2:
  .byte INS+2, DUR+6
  .byte REST, G4, REST, B4, REST, G4, REST, B4, REST, G4, REST, B4, REST, G4, REST, B4
  .byte REST, G4, REST, C5, REST, G4, REST, C5, REST, Fs4, REST, A4, REST, Fs4, REST, A4
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+6
  .byte E4, E4, E5, E4, E4, E4, E5, E4, E4, E4, E5, E4, E4, E4, D5, E4
  .byte C4, C4, C5, C4, C4, C4, C5, C4, D4, D4, D5, D4, D4, D4, Fs4, D4
  s_jump play_tri
play_noise:
  .byte DUR+6
  .byte DMCX+0, INS+5, $01, INS+5, $01, INS+6, $07, INS+5, $01
  .byte DMCX+0, INS+5, $01, DMCX+0, INS+5, $01, INS+6, $07, INS+5, $01
  s_jump play_noise

over_sq1: .byte INS+1, DUR+12, B4, A4, G4, Fs4, DUR+48, E4, SEND
over_tri: .byte INS+15, DUR+48, E4, DUR+48, E3, SEND
