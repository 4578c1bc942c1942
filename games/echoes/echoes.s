; Echoes: a follow-the-sequence music game. Four pads sing a tune one note longer every
; round; play it back on the joypad (the pad's direction). A wrong note or a long wait costs
; one of three lives, and the tunes get faster as they grow. GxROM (mapper 66): the screen
; layout lives in program bank 1 and is copied out with the bank switched; the pads' ripples
; and the centre speaker pulse to the beat by switching between four pattern banks.
.include "octo.inc"
.include "bank32.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len

.segment "HEADER"
  .byte "NES", $1A
  .byte 4                ; 4 x 16 KiB = two 32 KiB program banks
  .byte 4                ; 4 x 8 KiB pattern banks
  .byte $23              ; mapper 66 (low nibble 2 in bits 4-7), vertical mirroring, battery
  .byte $40              ; mapper high nibble 4
  .res 8, 0

PRG1 = $10               ; register value of program bank 1 (pattern bank in bits 0-1)

ST_TITLE = 0
ST_SHOW  = 1             ; the pads play the tune
ST_INPUT = 2             ; the player plays it back
ST_PAUSE = 3
ST_OVER  = 4

MAX_LEN  = 63
NO_PAD   = $FF

SFX_PAD   = 0            ; 0-3: the pads' notes
SFX_WRONG = 4
SFX_ROUND = 5
SFX_START = 6
SFX_OVER  = 7

.segment "ZEROPAGE"
state:    .res 1
seq_len:  .res 1
pos:      .res 1
timer:    .res 1
on_time:  .res 1         ; frames a pad sings while the tune is shown
gap:      .res 1
lit:      .res 1         ; the pad lit (NO_PAD = none)
lit_time: .res 1
idle:     .res 1         ; frames without a press while the player is asked
lives:    .res 1
score:    .res 2
pressed:  .res 1         ; pad the player pressed last
dirty:    .res 1

.segment "BSS"
seq:      .res 64

bank_layout 2            ; bank numbers at $8000, tails at $FE00

.segment "CODE"

empty_hooks boot

; The pattern bank follows the beat (every 8 frames); switched here so the picture never tears.
.proc game_nmi
  lda nmi_count
  lsr a
  lsr a
  lsr a
  and #3
  sta bank_home
  jmp bank_write
.endproc

empty_hooks irq

.proc game_main
  bank_start 0
  jsr best_check          ; the best score kept in battery RAM
  lda #CTRL_NMI | CTRL_SPR_1000
  sta ppu_ctrl
  lda #NO_PAD
  sta lit
  jsr show_title
loop:
  jsr read_pads
  jsr oam_begin
  lda state
  bne :+
  jsr pad_light
  jsr title_frame
  jmp done
: cmp #ST_OVER
  bcs :+
  jsr pause_check
  bne done
  lda state
: pha
  jsr pad_light
  pla
  cmp #ST_SHOW
  bne :+
  jsr show_frame
  jmp done
: cmp #ST_INPUT
  bne :+
  jsr input_frame
  jmp done
: cmp #ST_PAUSE
  bne :+
  jsr pause_frame
  jmp done
: jsr over_frame
done:
  lda dirty
  beq :+
  jsr draw_numbers
: jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc

; Rendering off: the screen from bank 1 and the palette.
.proc draw_screen
  jsr ppu_off
  ppu_addr $2000
  lda #<screen
  sta ptr0
  lda #>screen
  sta ptr0+1
  lda #PRG1
  sta bank_sel
  lda #4
  sta bank_pages
  lda #$80
  sta bank_to_ppu
  jsr bank_copy
  ppu_addr $3F00
  ldx #0
: lda palette,x
  sta PPUDATA
  inx
  cpx #32
  bne :-
  lda #NO_PAD
  sta lit
  rts
.endproc

; ---- pads ----------------------------------------------------------------------------------
; A = pad, Y = frames: lights the pad and sings its note.
.proc light_pad
  sty lit_time
  pha
  jsr unlight
  pla
  sta lit
  tax
  lda pad_bright,x
  jsr set_pad_colour
  lda lit
  jmp sfx_play           ; effects 0-3 are the pads' notes
.endproc

.proc unlight
  ldx lit
  bmi :+
  lda pad_dim,x
  jsr set_pad_colour
  lda #NO_PAD
  sta lit
: rts
.endproc

; X = pad, A = colour: queues colour 1 of the pad's palette.
.proc set_pad_colour
  pha
  txa
  asl a
  asl a
  ora #1
  tax
  lda #$3F
  ldy #1
  jsr vram_hdr
  pla
  jmp vram_byte
.endproc

; Every frame: a lit pad goes dark when its time is up.
.proc pad_light
  lda lit
  bmi :+
  dec lit_time
  bne :+
  jmp unlight
: rts
.endproc

pad_dim:    .byte $0A, $06, $02, $07
pad_bright: .byte $2A, $26, $22, $28

; ---- title ----------------------------------------------------------------------------------
.proc show_title
  jsr draw_screen
  ppu_addr NT_ADDR(0, 8, 2)
  ld_ptr0 txt_name
  jsr print_direct
  ppu_addr NT_ADDR(0, 4, 24)
  ld_ptr0 txt_hint
  jsr print_direct
  ppu_addr NT_ADDR(0, 9, 28)
  ld_ptr0 txt_credit
  jsr print_direct
  ppu_addr NT_ADDR(0, 11, 4)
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
  jsr music_play
  lda #MASK_ON
  jmp ppu_on
.endproc
txt_name:   .byte "E  C  H  O  E  S", 0
txt_hint:   .byte "LISTEN, THEN PLAY IT BACK", 0
txt_credit: .byte "OCTOPAD  2026", 0
txt_start:  .byte "PRESS START", 0
txt_blank:  .byte "           ", 0
txt_best:   .byte "BEST ", 0

.proc title_frame
  ; the pads light round in turn
  lda nmi_count
  and #$0F
  bne :+
  lda nmi_count
  lsr a
  lsr a
  lsr a
  lsr a
  and #3
  tax
  lda title_order,x
  ldy #12
  jsr light_pad_quiet
:
  blink_text_at NT_ADDR(0, 10, 26), txt_start, txt_blank
  lda pad_pressed
  and #BTN_START
  beq :+
  seed_and_start_sound
  jmp start_game
: rts
.endproc
title_order: .byte 0, 2, 3, 1

; A = pad, Y = frames: lights it without its note.
.proc light_pad_quiet
  sty lit_time
  pha
  jsr unlight
  pla
  sta lit
  tax
  lda pad_bright,x
  jmp set_pad_colour
.endproc

; ---- game ----------------------------------------------------------------------------------
.proc start_game
  jsr draw_screen
  ppu_addr NT_ADDR(0, 2, 2)
  ld_ptr0 txt_score
  jsr print_direct
  ppu_addr NT_ADDR(0, 22, 2)
  ld_ptr0 txt_lives
  jsr print_direct
  ppu_addr NT_ADDR(0, 2, 4)
  ld_ptr0 txt_tune
  jsr print_direct
  lda #0
  sta score
  sta score+1
  sta seq_len
  lda #3
  sta lives
  jsr add_note
  lda #1
  sta dirty
  lda #1
  jsr music_play
  lda #40
  jsr pause
  lda #MASK_ON
  jmp ppu_on
.endproc
txt_score: .byte "SCORE", 0
txt_lives: .byte "LIVES", 0
txt_tune:  .byte "TUNE", 0

; START in play pauses and resumes. Returns with Z clear while paused.
pause_check_at NT_ADDR(0, 13, 4)

; One more random note on the tune; the notes get shorter as it grows.
.proc add_note
  lda #4
  jsr rand_range
  ldx seq_len
  sta seq,x
  cpx #MAX_LEN
  bcs :+
  inc seq_len
: lda seq_len
  lsr a
  sta tmp0
  lda #22
  sec
  sbc tmp0
  cmp #8
  bcs :+
  lda #8
: sta on_time
  lsr a
  clc
  adc #3
  sta gap
  rts
.endproc

; A = frames to wait, then the tune is shown.
.proc pause
  sta timer
  lda #ST_PAUSE
  sta state
  rts
.endproc

.proc pause_frame
  dec timer
  bne :+
  lda #ST_SHOW
  sta state
  lda #0
  sta pos
  print_at NT_ADDR(0, 10, 25), txt_listen
  jmp show_step
: rts
.endproc
txt_listen: .byte "  LISTEN...  ", 0
txt_turn:   .byte " YOUR TURN!  ", 0
txt_wrong:  .byte "   OOPS!     ", 0
txt_good:   .byte "   GOOD!     ", 0

; Sings note `pos` of the tune.
.proc show_step
  ldx pos
  lda seq,x
  ldy on_time
  jsr light_pad
  lda on_time
  clc
  adc gap
  sta timer
  rts
.endproc

.proc show_frame
  dec timer
  bne @out
  inc pos
  lda pos
  cmp seq_len
  bcc :+
  ; the player's turn
  lda #ST_INPUT
  sta state
  lda #0
  sta pos
  sta idle
  print_at NT_ADDR(0, 10, 25), txt_turn
  rts
: jmp show_step
@out:
  rts
.endproc

.proc input_frame
  ; a direction plays its pad
  lda pad_pressed
  ldx #0
  and #BTN_UP
  bne @play
  lda pad_pressed
  ldx #1
  and #BTN_LEFT
  bne @play
  lda pad_pressed
  ldx #2
  and #BTN_RIGHT
  bne @play
  lda pad_pressed
  ldx #3
  and #BTN_DOWN
  bne @play
  ; too long a wait counts as a wrong note
  inc idle
  lda idle
  cmp #240
  bcc :+
  jmp wrong
: rts
@play:
  stx pressed
  txa
  ldy #12
  jsr light_pad
  lda #0
  sta idle
  ldx pos
  lda seq,x
  cmp pressed
  beq :+
  jmp wrong
: inc pos
  lda pos
  cmp seq_len
  bcc @more
  ; the whole tune: 10 points a note, and one note more
  ldx seq_len
: lda #10
  jsr add_score
  dex
  bne :-
  lda #SFX_ROUND
  jsr sfx_play
  lda #1
  jsr dmc_play
  jsr add_note
  print_at NT_ADDR(0, 10, 25), txt_good
  lda #50
  jmp pause
@more:
  rts
.endproc

.proc wrong
  lda #SFX_WRONG
  jsr sfx_play
  lda #0
  jsr dmc_play
  dec lives
  lda #1
  sta dirty
  lda lives
  beq @over
  print_at NT_ADDR(0, 10, 25), txt_wrong
  lda #70
  jmp pause
@over:
  lda #ST_OVER
  sta state
  lda #2
  jsr music_play
  lda #SFX_OVER
  jsr sfx_play
  lda score
  ldy score+1
  jsr best_update
  print_at NT_ADDR(0, 10, 25), txt_over
  lda #90
  sta timer
  rts
.endproc
txt_over: .byte " GAME  OVER  ", 0

; A = points. Keeps X.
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

.proc over_frame
  lda timer
  beq :+
  dec timer
  cmp #1
  bne @wait
  print_at NT_ADDR(0, 10, 26), txt_start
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
  lda #>NT_ADDR(0, 8, 2)
  ldx #<NT_ADDR(0, 8, 2)
  ldy #5
  jsr print_dec
  lda lives
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 28, 2)
  ldx #<NT_ADDR(0, 28, 2)
  ldy #1
  jsr print_dec
  lda seq_len
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 7, 4)
  ldx #<NT_ADDR(0, 7, 4)
  ldy #2
  jmp print_dec
.endproc

palette:
  ; background: one palette a pad (colour 1 the pad, 2 and 3 the text and rims)
  .byte $0F, $0A, $00, $30,  $0F, $06, $00, $30,  $0F, $02, $00, $30,  $0F, $07, $00, $30
  .byte $0F, $30, $10, $00,  $0F, $30, $10, $00,  $0F, $30, $10, $00,  $0F, $30, $10, $00

; ---- sound -----------------------------------------------------------------------------------
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:                 ; channel, priority, stream
  .byte 0, 3
  .addr sfx_pad0
  .byte 0, 3
  .addr sfx_pad1
  .byte 0, 3
  .addr sfx_pad2
  .byte 0, 3
  .addr sfx_pad3
  .byte 1, 5
  .addr sfx_wrong
  .byte 1, 4
  .addr sfx_round
  .byte 1, 3
  .addr sfx_start
  .byte 1, 5
  .addr sfx_over

; The pads: a bright major chord, C E G and high C.
sfx_pad0:  .byte INS+1, DUR+14, G5, SEND
sfx_pad1:  .byte INS+1, DUR+14, C5, SEND
sfx_pad2:  .byte INS+1, DUR+14, E5, SEND
sfx_pad3:  .byte INS+1, DUR+14, C6, SEND
sfx_wrong: .byte INS+9, DUR+6, Cs3, C3, DUR+12, B2, SEND
sfx_round: .byte INS+3, DUR+3, C6, E6, G6, DUR+8, C7, SEND
sfx_start: .byte INS+3, DUR+3, C5, G5, DUR+8, C6, SEND
sfx_over:  .byte INS+4, SLIDE, 4, DUR+40, G4, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: a bouncy tune over the four pad notes.
title_sq1:
  .byte INS+8
  .byte DUR+8, C5, E5, G5, E5, C6, REST, G5, REST
  .byte DUR+8, A4, C5, E5, C5, A5, REST, E5, REST
  .byte DUR+8, F4, A4, C5, A4, F5, REST, C5, REST
  .byte DUR+8, G4, B4, D5, B4, G5, F5, E5, D5
  s_jump title_sq1
title_sq2:
  .byte INS+13, DUR+8
  .byte REST, E4, REST, G4, REST, E4, REST, G4, REST, C4, REST, E4, REST, C4, REST, E4
  .byte REST, A3, REST, C4, REST, A3, REST, C4, REST, B3, REST, D4, REST, B3, REST, D4
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+16
  .byte C3, G3, A2, E3, F2, C3, G2, D3
  s_jump title_tri
title_noise:
  .byte DUR+8
  .byte DMCX+0, INS+5, $02, INS+5, $04, DMCX+1, INS+6, $08, INS+5, $04
  s_jump title_noise

; In play: a soft groove that leaves the first square to the pads.
play_sq1:
  .byte INS+13, DUR+32, C4, A3, F3, G3
  s_jump play_sq1
play_sq2:
  .byte INS+13, DUR+8
  .byte REST, G3, REST, E3, REST, E3, REST, C3, REST, C3, REST, A2, REST, D3, REST, B2
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+16
  .byte C3, C3, A2, A2, F2, F2, G2, G2
  s_jump play_tri
play_noise:
  .byte DUR+16
  .byte DMCX+0, INS+5, $04, DMCX+1, INS+5, $05
  s_jump play_noise

over_sq1: .byte INS+1, DUR+10, C5, B4, As4, DUR+40, A4, SEND
over_tri: .byte INS+15, DUR+10, C3, B2, As2, DUR+40, F2, SEND

; ---- bank 1: the screen ----------------------------------------------------------------------
; Four 6 x 6-tile pads round a centre speaker (up, left, right, down = palettes 0-3).
T_PAD    = $01           ; $01-$09: corner, edge, corner / side, middle, side / corner, edge, corner
T_SPEAK  = $0A           ; $0A-$0D: the speaker's quarter tiles
PAD_ROW0 = 6

.macro screen_tile r, c
  .local pr, pc, t
  t .set 0
  ; which pad: column and row of its top-left tile
  .if c >= 12 && c < 18 && r >= 6 && r < 12
    pr .set r - 6
    pc .set c - 12
    t .set 1
  .elseif c >= 6 && c < 12 && r >= 12 && r < 18
    pr .set r - 12
    pc .set c - 6
    t .set 1
  .elseif c >= 18 && c < 24 && r >= 12 && r < 18
    pr .set r - 12
    pc .set c - 18
    t .set 1
  .elseif c >= 12 && c < 18 && r >= 18 && r < 24
    pr .set r - 18
    pc .set c - 12
    t .set 1
  .endif
  .if t
    t .set T_PAD + ((pr > 0) + (pr = 5)) * 3 + (pc > 0) + (pc = 5)
  .elseif c >= 14 && c < 16 && r >= 14 && r < 16
    t .set T_SPEAK + (r = 15) * 2 + (c = 15)
  .endif
  .byte t
.endmacro

; Attribute byte for the 4 x 4 tiles from row r, column c: each 2 x 2 quarter takes the
; palette of its pad.
.macro pad_pal r, c
  .if c >= 12 && c < 18 && r >= 6 && r < 12
    pp .set 0
  .elseif c >= 6 && c < 12 && r >= 12 && r < 18
    pp .set 1
  .elseif c >= 18 && c < 24 && r >= 12 && r < 18
    pp .set 2
  .elseif c >= 12 && c < 18 && r >= 18 && r < 24
    pp .set 3
  .else
    pp .set 0
  .endif
.endmacro

.segment "SCREEN"
screen:
  .repeat 30, r
    .repeat 32, c
      screen_tile r, c
    .endrepeat
  .endrepeat
  .repeat 8, ar
    .repeat 8, ac
      pad_pal ar * 4, ac * 4
      a0 .set pp
      pad_pal ar * 4, ac * 4 + 2
      a1 .set pp
      pad_pal ar * 4 + 2, ac * 4
      a2 .set pp
      pad_pal ar * 4 + 2, ac * 4 + 2
      a3 .set pp
      .byte a0 | (a1 << 2) | (a2 << 4) | (a3 << 6)
    .endrepeat
  .endrepeat

; ---- pattern banks: the same tiles, the ripples and the speaker one beat further in each ------
.macro ripple f
  .if f = 0
    tile "11111111", "11111111", "11122111", "11211211", "11211211", "11122111", "11111111", "11111111"
  .elseif f = 1
    tile "11111111", "11222211", "12111121", "12111121", "12111121", "12111121", "11222211", "11111111"
  .elseif f = 2
    tile "11222211", "12111121", "21111112", "21111112", "21111112", "21111112", "12111121", "11222211"
  .else
    tile "21111112", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "21111112"
  .endif
.endmacro

.macro speaker f
  ; top-left quarter of a round speaker; the others are mirrored by hand below
  .if f = 0 || f = 2
    tile "......33", "....3322", "...32222", "..322222", ".3222233", ".3222322", "32223222", "32223222"
    tile "33......", "2233....", "22223...", "222223..", "3322223.", "2232223.", "22232223", "22232223"
    tile "32223222", "32223222", ".3222322", ".3222233", "..322222", "...32222", "....3322", "......33"
    tile "22232223", "22232223", "2232223.", "3322223.", "222223..", "22223...", "2233....", "33......"
  .else
    tile "......33", "....3322", "...32222", "..322233", ".3223322", ".3223222", "32232233", "32232232"
    tile "33......", "2233....", "22223...", "332223..", "2233223.", "2223223.", "33223223", "23223223"
    tile "32232232", "32232233", ".3223222", ".3223322", "..322233", "...32222", "....3322", "......33"
    tile "23223223", "33223223", "2223223.", "2233223.", "332223..", "22223...", "2233....", "33......"
  .endif
.endmacro

; Tiles $00-$1F of a bank (ca65 reads an .include inside a macro only after the macro, so
; the font follows outside).
.macro chr_head f
  .local start
start:
  tile_solid 0                                  ; $00
  ; $01-$09: the pad (rim in colour 3, body in colour 1, the ripple in the middle tiles)
  tile "..333333", ".3111111", "31111111", "31111111", "31111111", "31111111", "31111111", "31111111"
  tile "33333333", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"
  tile "333333..", "1111113.", "11111113", "11111113", "11111113", "11111113", "11111113", "11111113"
  tile "31111111", "31111111", "31111111", "31111111", "31111111", "31111111", "31111111", "31111111"
  ripple f
  tile "11111113", "11111113", "11111113", "11111113", "11111113", "11111113", "11111113", "11111113"
  tile "31111111", "31111111", "31111111", "31111111", "31111111", "31111111", ".3111111", "..333333"
  tile "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "33333333"
  tile "11111113", "11111113", "11111113", "11111113", "11111113", "11111113", "1111113.", "333333.."
  speaker f                                     ; $0A-$0D
  .res $20 * 16 - (* - start), 0
.endmacro

.segment "CHR"
chr0:
  chr_head 0
  .include "font.inc"                           ; $20-$5F
  .res $2000 - (* - chr0), 0
chr1:
  chr_head 1
  .include "font.inc"
  .res $2000 - (* - chr1), 0
chr2:
  chr_head 2
  .include "font.inc"
  .res $2000 - (* - chr2), 0
chr3:
  chr_head 3
  .include "font.inc"
  .res $2000 - (* - chr3), 0
