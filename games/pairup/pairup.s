; Pairup: a card-matching memory game. Twenty-four cards, twelve pairs: a round opens with a
; short look at all faces, then they turn over; turn two at a time and find every pair before
; the clock runs out. Each round deals a new deck of faces from the next pattern bank, with a
; shorter look and less time. Color Dreams (mapper 11): one register picks the 32 KiB program
; bank (the title layout lives in bank 1) and the 8 KiB pattern bank (one deck each).
.include "octo.inc"
.include "bank32.inc"
.import dmc_kick, dmc_kick_len, dmc_snare, dmc_snare_len

.segment "HEADER"
  .byte "NES", $1A
  .byte 4                ; 4 x 16 KiB = two 32 KiB program banks
  .byte 4                ; 4 x 8 KiB pattern banks
  .byte $B3              ; mapper 11 (low nibble in bits 4-7), vertical mirroring, battery
  .byte $00
  .res 8, 0

PRG1 = $01               ; register: program bank in bits 0-1, pattern bank in bits 4-5

ST_TITLE = 0
ST_PEEK  = 1             ; all faces shown
ST_HIDE  = 2             ; the cards turn over one by one
ST_PLAY  = 3
ST_CLEAR = 4             ; every pair found
ST_OVER  = 5

CARDS    = 24
COLS     = 6
CARD_X   = 4             ; name-table column of the first card
CARD_Y   = 8             ; and its row (both multiples of 4: one attribute byte a card)
T_BACK   = $01           ; $01-$09 card back: corner, edge, corner / side, middle, side / ...
T_FRONT  = $0A           ; $0A-$11 card front frame (no middle)
T_FACE   = $80           ; 4 tiles a face: top left, top right, bottom left, bottom right

DOWN     = 0             ; card states
UP       = 1
MATCHED  = 2

SFX_FLIP  = 0
SFX_MATCH = 1
SFX_MISS  = 2
SFX_CLEAR = 3
SFX_START = 4
SFX_MOVE  = 5
SFX_OVER  = 6
SFX_TICK  = 7

.segment "ZEROPAGE"
state:    .res 1
round:    .res 1
cur:      .res 1         ; card under the cursor
sel:      .res 1         ; 0 none turned, 1 one turned, 2 a miss to turn back
first:    .res 1
second:   .res 1
timer:    .res 1
time:     .res 1         ; seconds left
frames:   .res 1
pairs:    .res 1
score:    .res 2
dirty:    .res 1
card:     .res 1         ; card being drawn
nt_hi:    .res 1
nt_lo:    .res 1
misses:   .res 1

.segment "BSS"
face:     .res CARDS     ; face of each card (0-11)
cstate:   .res CARDS

bank_layout 2            ; bank numbers at $8000, tails at $FE00

.segment "CODE"

empty_hooks boot, nmi, irq

.proc game_main
  bank_start 0
  jsr best_check          ; the best score kept in battery RAM
  lda #CTRL_NMI | CTRL_SPR_1000
  sta ppu_ctrl
  jsr show_title
loop:
  jsr read_pads
  jsr oam_begin
  lda state
  bne :+
  jsr title_frame
  jmp done
: cmp #ST_CLEAR
  bcs :+
  jsr pause_check
  bne done
  lda state
: cmp #ST_PEEK
  bne :+
  jsr peek_frame
  jmp done
: cmp #ST_HIDE
  bne :+
  jsr hide_frame
  jmp done
: cmp #ST_PLAY
  bne :+
  jsr play_frame
  jmp done
: cmp #ST_CLEAR
  bne :+
  jsr clear_frame
  jmp done
: jsr over_frame
done:
  lda dirty
  beq :+
  jsr draw_numbers
: jsr draw_cursor
  jsr oam_finish
  jsr wait_nmi
  jmp loop
.endproc

; A = pattern bank (deck): switches it in with program bank 0.
.proc set_deck
  asl a
  asl a
  asl a
  asl a
  sta bank_home
  jmp bank_write
.endproc

.proc load_palette
  ppu_addr $3F00
  ldx #0
: lda palette,x
  sta PPUDATA
  inx
  cpx #32
  bne :-
  rts
.endproc

; ---- cards --------------------------------------------------------------------------------
; card -> nt_hi:nt_lo (top-left tile) and X = its attribute address low byte ($23xx).
.proc card_addr
  lda card
  ldx #0
: cmp #COLS
  bcc :+
  sbc #COLS
  inx
  jmp :-
: ; A = column, X = row
  sta tmp0
  stx tmp1
  ; row y = CARD_Y + 4 * card row: address $2000 + y * 32 + x
  txa
  asl a
  asl a
  adc #CARD_Y
  sta tmp2
  lsr a
  lsr a
  lsr a
  ora #$20
  sta nt_hi
  lda tmp2
  asl a
  asl a
  asl a
  asl a
  asl a
  sta nt_lo
  lda tmp0
  asl a
  asl a
  adc #CARD_X
  ora nt_lo
  sta nt_lo
  ; attribute: $23C0 + (y / 4) * 8 + x / 4
  lda tmp1
  clc
  adc #CARD_Y / 4
  asl a
  asl a
  asl a
  adc #$C0 + CARD_X / 4
  adc tmp0
  tax
  rts
.endproc

; The 16 tiles of card `card` as it is now (back or face) into tile_buf, A = its palette.
.proc card_tiles
  ldx card
  lda cstate,x
  bne @front
  ldx #15
: lda back_tiles,x
  sta tile_buf,x
  dex
  bpl :-
  lda #0
  rts
@front:
  ldx #15
: lda front_tiles,x
  sta tile_buf,x
  dex
  bpl :-
  ldx card
  lda face,x
  ; face f: shape f mod 6 (tiles T_FACE + shape * 4), palette 1 + (f / 6 + round) mod 3
  ldy #0
: cmp #6
  bcc :+
  sbc #6
  iny
  jmp :-
: asl a
  asl a
  adc #T_FACE
  sta tile_buf + 5
  adc #1
  sta tile_buf + 6
  adc #1
  sta tile_buf + 9
  adc #1
  sta tile_buf + 10
  tya
  clc
  adc round
: cmp #3
  bcc :+
  sbc #3
  jmp :-
: clc
  adc #1
  rts
.endproc
back_tiles:
  .byte T_BACK+0, T_BACK+1, T_BACK+1, T_BACK+2
  .byte T_BACK+3, T_BACK+4, T_BACK+4, T_BACK+5
  .byte T_BACK+3, T_BACK+4, T_BACK+4, T_BACK+5
  .byte T_BACK+6, T_BACK+7, T_BACK+7, T_BACK+8
front_tiles:
  .byte T_FRONT+0, T_FRONT+1, T_FRONT+1, T_FRONT+2
  .byte T_FRONT+3, 0, 0, T_FRONT+4
  .byte T_FRONT+3, 0, 0, T_FRONT+4
  .byte T_FRONT+5, T_FRONT+6, T_FRONT+6, T_FRONT+7
pal_attr: .byte $00, $55, $AA, $FF

; Queues card `card` (four rows of four tiles and its attribute byte): 32 bytes.
.proc queue_card
  jsr card_tiles
  tay
  lda pal_attr,y
  pha
  jsr card_addr
  lda #$23
  ldy #1
  jsr vram_hdr
  pla
  jsr vram_byte
  lda #0
  sta tmp3
@row:
  lda nt_hi
  ldx nt_lo
  ldy #4
  jsr vram_hdr
  ldy tmp3
: lda tile_buf,y
  jsr vram_byte
  iny
  tya
  and #3
  bne :-
  sty tmp3
  lda nt_lo
  clc
  adc #32
  sta nt_lo
  bcc :+
  inc nt_hi
: lda tmp3
  cmp #16
  bne @row
  rts
.endproc

; Rendering off: every card as it is now.
.proc draw_cards
  lda #0
  sta card
@card:
  jsr card_tiles
  tay
  lda pal_attr,y
  pha
  jsr card_addr
  bit PPUSTATUS
  lda #$23
  sta PPUADDR
  stx PPUADDR
  pla
  sta PPUDATA
  ldy #0
@row:
  bit PPUSTATUS
  lda nt_hi
  sta PPUADDR
  lda nt_lo
  sta PPUADDR
: lda tile_buf,y
  sta PPUDATA
  iny
  tya
  and #3
  bne :-
  lda nt_lo
  clc
  adc #32
  sta nt_lo
  bcc :+
  inc nt_hi
: cpy #16
  bne @row
  inc card
  lda card
  cmp #CARDS
  bne @card
  rts
.endproc

; Four corner brackets round the card under the cursor.
.proc draw_cursor
  lda state
  cmp #ST_HIDE
  bcc @none
  cmp #ST_CLEAR
  bcs @none
  lda card
  pha
  lda cur
  sta card
  jsr card_addr
  pla
  sta card
  ; pixel position from the name-table address
  lda nt_lo
  and #$1F
  asl a
  asl a
  asl a
  sta tmp0
  lda nt_hi
  and #3
  sta tmp1
  lda nt_lo
  lsr tmp1
  ror a
  lsr tmp1
  ror a
  lsr a
  lsr a
  lsr a                  ; tile row
  asl a
  asl a
  asl a
  sta tmp1
  ldx #0
@corner:
  lda tmp0
  clc
  adc corner_dx,x
  sta spr_x
  lda tmp1
  clc
  adc corner_dy,x
  sta spr_y
  lda #0
  sta spr_tile
  lda corner_attr,x
  sta spr_attr
  txa
  pha
  jsr oam_put
  pla
  tax
  inx
  cpx #4
  bne @corner
@none:
  rts
.endproc
corner_dx:   .byte <-3, 27, <-3, 27
corner_dy:   .byte <-4, <-4, 26, 26
corner_attr: .byte $00, $40, $80, $C0

; ---- title ----------------------------------------------------------------------------------
.proc show_title
  jsr ppu_off
  lda #0
  jsr set_deck
  ppu_addr $2000
  lda #<title_screen
  sta ptr0
  lda #>title_screen
  sta ptr0+1
  lda #PRG1
  sta bank_sel
  lda #4
  sta bank_pages
  lda #$80
  sta bank_to_ppu
  jsr bank_copy
  jsr load_palette
  ppu_addr NT_ADDR(0, 9, 9)
  ld_ptr0 txt_name
  jsr print_direct
  ppu_addr NT_ADDR(0, 5, 13)
  ld_ptr0 txt_hint1
  jsr print_direct
  ppu_addr NT_ADDR(0, 5, 15)
  ld_ptr0 txt_hint2
  jsr print_direct
  ppu_addr NT_ADDR(0, 9, 22)
  ld_ptr0 txt_credit
  jsr print_direct
  ppu_addr NT_ADDR(0, 11, 11)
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
txt_name:   .byte "P A I R  U P", 0
txt_hint1:  .byte "A TURNS A CARD. FIND ALL", 0
txt_hint2:  .byte "TWELVE PAIRS IN TIME!", 0
txt_credit: .byte "OCTOPAD  2026", 0
txt_start:  .byte "PRESS START", 0
txt_blank:  .byte "           ", 0
txt_best:   .byte "BEST ", 0

.proc title_frame
  blink_text_at NT_ADDR(0, 10, 19), txt_start, txt_blank
  lda pad_pressed
  and #BTN_START
  beq :+
  seed_and_start_sound
  lda #0
  sta score
  sta score+1
  sta round
  lda #1
  jsr music_play
  jmp next_round
: rts
.endproc

; ---- game ----------------------------------------------------------------------------------
.proc next_round
  inc round
  jsr ppu_off
  ; the round's deck
  lda round
  sec
  sbc #1
  and #3
  jsr set_deck
  ; deal: pairs 0-11, shuffled
  ldx #CARDS - 1
: txa
  lsr a
  sta face,x
  lda #UP
  sta cstate,x
  dex
  bpl :-
  ldx #CARDS - 1
@shuffle:
  txa
  clc
  adc #1
  jsr rand_range         ; 0..x
  tay
  lda face,x
  pha
  lda face,y
  sta face,x
  pla
  sta face,y
  dex
  bne @shuffle
  jsr vram_clear_nt
  jsr load_palette
  jsr draw_cards
  ppu_addr NT_ADDR(0, 2, 2)
  ld_ptr0 txt_score
  jsr print_direct
  ppu_addr NT_ADDR(0, 20, 2)
  ld_ptr0 txt_round
  jsr print_direct
  ppu_addr NT_ADDR(0, 2, 4)
  ld_ptr0 txt_time
  jsr print_direct
  ppu_addr NT_ADDR(0, 20, 4)
  ld_ptr0 txt_pairs
  jsr print_direct
  ppu_addr NT_ADDR(0, 9, 26)
  ld_ptr0 txt_look
  jsr print_direct
  ; a shorter look and less time every round
  lda round
  asl a
  asl a
  asl a
  asl a
  sta tmp0
  lda #200
  sec
  sbc tmp0
  bcc :+
  cmp #50
  bcs :++
: lda #50
: sta timer
  lda round
  asl a
  asl a
  asl a                  ; round x 8
  sta tmp0
  lda #128
  sec
  sbc tmp0
  bcc :+
  cmp #40
  bcs :++
: lda #40
: sta time
  lda #60
  sta frames
  lda #0
  sta pairs
  sta sel
  sta cur
  sta misses
  lda #1
  sta dirty
  lda #ST_PEEK
  sta state
  lda #MASK_ON
  jmp ppu_on
.endproc
txt_score: .byte "SCORE", 0
txt_round: .byte "ROUND", 0
txt_time:  .byte "TIME", 0
txt_pairs: .byte "PAIRS", 0
txt_look:  .byte "REMEMBER THEM!", 0
txt_go:    .byte "  FIND PAIRS  ", 0

.proc peek_frame
  jsr move_cursor
  dec timer
  bne :+
  lda #ST_HIDE
  sta state
  lda #0
  sta card
  print_at NT_ADDR(0, 9, 26), txt_go
: rts
.endproc

; One card a frame turns face down.
.proc hide_frame
  jsr move_cursor
  ldx card
  lda #DOWN
  sta cstate,x
  jsr queue_card
  lda #SFX_FLIP
  jsr sfx_play
  inc card
  lda card
  cmp #CARDS
  bne :+
  lda #ST_PLAY
  sta state
: rts
.endproc

.proc play_frame
  jsr move_cursor
  ; the clock
  dec frames
  bne @clock_done
  lda #60
  sta frames
  dec time
  lda #1
  sta dirty
  lda time
  bne :+
  jmp game_over
: cmp #11
  bcs @clock_done
  lda #SFX_TICK
  jsr sfx_play
@clock_done:
  lda sel
  cmp #2
  bcc @turn
  ; a miss: wait, then turn the two back, one a frame
  bne @second_back
  dec timer
  bne @out
  ldx first
  stx card
  lda #DOWN
  sta cstate,x
  jsr queue_card
  inc sel
@out:
  rts
@second_back:
  ldx second
  stx card
  lda #DOWN
  sta cstate,x
  jsr queue_card
  lda #0
  sta sel
  rts
@turn:
  lda pad_pressed
  and #BTN_A
  beq @out
  ldx cur
  lda cstate,x
  bne @out               ; already face up
  lda #UP
  sta cstate,x
  stx card
  jsr queue_card
  lda #SFX_FLIP
  jsr sfx_play
  lda sel
  bne @pair
  lda cur
  sta first
  inc sel
  rts
@pair:
  lda cur
  sta second
  ldx first
  lda face,x
  ldx second
  cmp face,x
  beq @match
  ; not a pair
  lda #SFX_MISS
  jsr sfx_play
  inc misses
  lda #2
  sta sel
  lda #40
  sta timer
  rts
@match:
  lda #MATCHED
  sta cstate,x
  ldx first
  sta cstate,x
  lda #0
  sta sel
  lda #SFX_MATCH
  jsr sfx_play
  ; 10 points a round's number
  ldx round
: lda #10
  jsr add_score
  dex
  bne :-
  inc pairs
  lda pairs
  cmp #CARDS / 2
  bne :+
  jmp round_clear
: rts
.endproc

; START in play pauses and resumes. Returns with Z clear while paused.
pause_check_at NT_ADDR(0, 12, 4)

.proc move_cursor
  lda pad_pressed
  and #BTN_RIGHT
  beq :+
  lda cur
  clc
  adc #1
  cmp #CARDS
  bcs :+
  sta cur
  jsr move_sound
: lda pad_pressed
  and #BTN_LEFT
  beq :+
  lda cur
  beq :+
  dec cur
  jsr move_sound
: lda pad_pressed
  and #BTN_DOWN
  beq :+
  lda cur
  clc
  adc #COLS
  cmp #CARDS
  bcs :+
  sta cur
  jsr move_sound
: lda pad_pressed
  and #BTN_UP
  beq :+
  lda cur
  sec
  sbc #COLS
  bcc :+
  sta cur
  jsr move_sound
: rts
.endproc

.proc move_sound
  lda #SFX_MOVE
  jmp sfx_play
.endproc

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

.proc round_clear
  lda #ST_CLEAR
  sta state
  lda #SFX_CLEAR
  jsr sfx_play
  lda #1
  jsr dmc_play
  ; every second left is worth 2 points
  lda time
  asl a
  jsr add_score
  print_at NT_ADDR(0, 9, 26), txt_clear
  lda #120
  sta timer
  rts
.endproc
txt_clear: .byte " ALL  PAIRS!  ", 0

.proc clear_frame
  dec timer
  bne :+
  jmp next_round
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
  lda score
  ldy score+1
  jsr best_update
  print_at NT_ADDR(0, 9, 26), txt_over
  lda #90
  sta timer
  rts
.endproc
txt_over: .byte "  GAME  OVER  ", 0

.proc over_frame
  lda timer
  beq :+
  dec timer
  cmp #1
  bne @wait
  print_at NT_ADDR(0, 10, 28), txt_start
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
  lda round
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 26, 2)
  ldx #<NT_ADDR(0, 26, 2)
  ldy #2
  jsr print_dec
  lda time
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 7, 4)
  ldx #<NT_ADDR(0, 7, 4)
  ldy #3
  jsr print_dec
  lda pairs
  ldx #0
  jsr num_to_dec
  lda #>NT_ADDR(0, 26, 4)
  ldx #<NT_ADDR(0, 26, 4)
  ldy #2
  jmp print_dec
.endproc

palette:
  ; background: card backs and text, then three face palettes (white card, symbol colours)
  .byte $0F, $11, $21, $30,  $0F, $16, $06, $30,  $0F, $1A, $0A, $30,  $0F, $14, $04, $30
  ; sprites: the cursor
  .byte $0F, $28, $38, $30,  $0F, $28, $38, $30,  $0F, $28, $38, $30,  $0F, $28, $38, $30

.segment "BSS"
tile_buf: .res 16

; ---- sound -----------------------------------------------------------------------------------
.segment "CODE"
.include "instruments.inc"

snd_dmc:
  .byte $08, <((dmc_kick - $C000) >> 6), <((dmc_kick_len - 1) >> 4)
  .byte $0F, <((dmc_snare - $C000) >> 6), <((dmc_snare_len - 1) >> 4)

snd_sfx:                 ; channel, priority, stream
  .byte 1, 2
  .addr sfx_flip
  .byte 1, 4
  .addr sfx_match
  .byte 1, 3
  .addr sfx_miss
  .byte 0, 5
  .addr sfx_clear
  .byte 1, 3
  .addr sfx_start
  .byte 1, 1
  .addr sfx_move
  .byte 1, 5
  .addr sfx_over
  .byte 3, 2
  .addr sfx_tick

sfx_flip:  .byte INS+3, DUR+2, D6, A6, SEND
sfx_match: .byte INS+3, DUR+3, C6, E6, G6, DUR+6, C7, SEND
sfx_miss:  .byte INS+9, DUR+5, E3, DUR+10, C3, SEND
sfx_clear: .byte INS+4, DUR+4, G5, C6, E6, G6, E6, G6, DUR+20, C7, SEND
sfx_start: .byte INS+3, DUR+3, D5, A5, DUR+8, D6, SEND
sfx_move:  .byte INS+13, DUR+2, A6, SEND
sfx_over:  .byte INS+4, SLIDE, 4, DUR+40, D5, SEND
sfx_tick:  .byte INS+5, DUR+3, $10, SEND

snd_songs:
  .addr title_sq1, title_sq2, title_tri, title_noise
  .addr play_sq1, play_sq2, play_tri, play_noise
  .addr over_sq1, 0, over_tri, 0

; Title: a jaunty tune in D.
title_sq1:
  .byte INS+1
  .byte DUR+8, D5, Fs5, A5, Fs5, DUR+16, D6, A5
  .byte DUR+8, B4, D5, G5, D5, DUR+16, B5, G5
  .byte DUR+8, A4, Cs5, E5, A5, G5, E5, Cs5, E5
  .byte DUR+8, D5, E5, Fs5, A5, DUR+32, D5
  s_jump title_sq1
title_sq2:
  .byte INS+13, DUR+8
  .byte REST, A4, REST, Fs4, REST, A4, REST, Fs4, REST, G4, REST, D4, REST, G4, REST, D4
  .byte REST, E4, REST, Cs4, REST, E4, REST, Cs4, REST, Fs4, REST, D4, REST, Fs4, REST, A4
  s_jump title_sq2
title_tri:
  .byte INS+10, DUR+16
  .byte D3, A2, D3, A2, G2, D3, G2, D3, A2, E3, A2, E3, D3, A2, D3, D3
  s_jump title_tri
title_noise:
  .byte DUR+8
  .byte DMCX+0, INS+5, $02, INS+5, $04, DMCX+1, INS+6, $08, INS+5, $04
  s_jump title_noise

; In play: a light, thinking tune that leaves room for the effects.
play_sq1:
  .byte INS+8
  .byte DUR+24, Fs5, DUR+8, E5, DUR+24, D5, DUR+8, A4, DUR+24, B4, DUR+8, Cs5, DUR+32, D5
  .byte DUR+24, G5, DUR+8, Fs5, DUR+24, E5, DUR+8, D5, DUR+24, Cs5, DUR+8, E5, DUR+32, A4
  s_jump play_sq1
play_sq2:
  .byte INS+13, DUR+8
  .byte REST, D4, REST, A3, REST, D4, REST, A3, REST, B3, REST, G3, REST, A3, REST, Fs3
  .byte REST, B3, REST, G3, REST, A3, REST, E3, REST, A3, REST, E3, REST, Cs4, REST, A3
  s_jump play_sq2
play_tri:
  .byte INS+10, DUR+16
  .byte D3, A2, D3, A2, G2, D3, D3, A2, G2, D3, A2, E3, A2, E3, A2, Cs3
  s_jump play_tri
play_noise:
  .byte DUR+16
  .byte DMCX+0, INS+5, $04, DMCX+1, INS+5, $04
  s_jump play_noise

over_sq1: .byte INS+1, DUR+10, A4, G4, Fs4, DUR+40, E4, SEND
over_tri: .byte INS+15, DUR+10, D3, Cs3, C3, DUR+40, B2, SEND

; ---- bank 1: the title layout: rows of card backs above and below ------------------------------
.segment "SCREEN"
title_screen:
  .repeat 30, r
    .repeat 32, c
      .if (r >= 4 && r < 8) || (r >= 24 && r < 28)
        .byte T_BACK + (((r & 3) = 3) * 2 + ((r & 3) = 1 || (r & 3) = 2)) * 3 + ((c & 3) = 3) * 2 + ((c & 3) = 1 || (c & 3) = 2)
      .else
        .byte 0
      .endif
    .endrepeat
  .endrepeat
  .res 64, 0

; ---- pattern banks: card art and font the same in each, a deck of six symbols per bank ----------
; A face symbol from its top-left quarter ('.' the white card, '1' '2' its colours); the other
; three quarters are mirror images.
.macro qrow s, plane, h
  qv .set 0
  .repeat 8, i
    .if h
      qc .set .strat(s, 7 - i)
    .else
      qc .set .strat(s, i)
    .endif
    qc .set (qc = '.') * 3 + (qc = '1') + (qc = '2') * 2
    .if (qc >> plane) & 1
      qv .set qv | ($80 >> i)
    .endif
  .endrepeat
  .byte qv
.endmacro
.macro quarter r0, r1, r2, r3, r4, r5, r6, r7, h, v
  .repeat 2, p
    .if v
      qrow r7, p, h
      qrow r6, p, h
      qrow r5, p, h
      qrow r4, p, h
      qrow r3, p, h
      qrow r2, p, h
      qrow r1, p, h
      qrow r0, p, h
    .else
      qrow r0, p, h
      qrow r1, p, h
      qrow r2, p, h
      qrow r3, p, h
      qrow r4, p, h
      qrow r5, p, h
      qrow r6, p, h
      qrow r7, p, h
    .endif
  .endrepeat
.endmacro
.macro symbol r0, r1, r2, r3, r4, r5, r6, r7
  quarter r0, r1, r2, r3, r4, r5, r6, r7, 0, 0
  quarter r0, r1, r2, r3, r4, r5, r6, r7, 1, 0
  quarter r0, r1, r2, r3, r4, r5, r6, r7, 0, 1
  quarter r0, r1, r2, r3, r4, r5, r6, r7, 1, 1
.endmacro

.macro card_art
  .local start
start:
  tile_solid 0                                  ; $00
  ; $01-$09 card back: a blue card with a lattice
  tile "........", ".3333333", ".3222222", ".3212121", ".3221212", ".3212121", ".3221212", ".3212121"
  tile "........", "33333333", "22222222", "21212121", "12121212", "21212121", "12121212", "21212121"
  tile "........", "3333333.", "2222223.", "1212123.", "2121223.", "1212123.", "2121223.", "1212123."
  tile ".3221212", ".3212121", ".3221212", ".3212121", ".3221212", ".3212121", ".3221212", ".3212121"
  tile "12121212", "21212121", "12121212", "21212121", "12121212", "21212121", "12121212", "21212121"
  tile "2121223.", "1212123.", "2121223.", "1212123.", "2121223.", "1212123.", "2121223.", "1212123."
  tile ".3221212", ".3212121", ".3221212", ".3222222", ".3333333", "........", "........", "........"
  tile "12121212", "21212121", "12121212", "22222222", "33333333", "........", "........", "........"
  tile "2121223.", "1212123.", "2121223.", "2222223.", "3333333.", "........", "........", "........"
  ; $0A-$11 card front: white with a coloured rim
  tile "........", ".2222222", ".2333333", ".2333333", ".2333333", ".2333333", ".2333333", ".2333333"
  tile "........", "22222222", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333"
  tile "........", "2222222.", "3333332.", "3333332.", "3333332.", "3333332.", "3333332.", "3333332."
  tile ".2333333", ".2333333", ".2333333", ".2333333", ".2333333", ".2333333", ".2333333", ".2333333"
  tile "3333332.", "3333332.", "3333332.", "3333332.", "3333332.", "3333332.", "3333332.", "3333332."
  tile ".2333333", ".2333333", ".2333333", ".2333333", ".2222222", "........", "........", "........"
  tile "33333333", "33333333", "33333333", "33333333", "22222222", "........", "........", "........"
  tile "3333332.", "3333332.", "3333332.", "3333332.", "2222222.", "........", "........", "........"
  .res $20 * 16 - (* - start), 0
.endmacro

.macro bank_rest start
  .res T_FACE * 16 - (* - start), 0
.endmacro

; Sprite tile: the cursor's corner bracket.
.macro sprite_art start
  .res $1000 - (* - start), 0
  tile "333333..", "322223..", "32333...", "323.....", "323.....", "33......", "........", "........"
  .res $2000 - (* - start), 0
.endmacro

.segment "CHR"
deck0:
  card_art
  .include "font.inc"
  bank_rest deck0
  ; deck 1: shapes
  symbol "........", "......22", "....2211", "...21111", "..211111", "..211111", ".2111111", ".2111111"   ; disc
  symbol "........", ".......2", "......21", ".....211", "....2111", "...21111", "..211111", ".2111111"   ; diamond
  symbol "........", "........", "......22", "......21", "......21", "......21", "..222221", "..211111"   ; plus
  symbol "........", "......22", "....2222", "...222..", "..222...", "..22....", ".222....", ".22....."   ; ring
  symbol "........", ".22.....", ".222....", "..222...", "...222..", "....222.", ".....222", "......22"   ; cross
  symbol "........", "........", "..222222", "..211111", "..21....", "..21....", "..21..11", "..21..11"   ; box
  sprite_art deck0
deck1:
  card_art
  .include "font.inc"
  bank_rest deck1
  ; deck 2: flowers and stars
  symbol "........", ".....11.", "....1111", "..1.1111", ".111.11.", ".1111..2", "..11..22", "......22"   ; flower
  symbol "........", ".......1", ".......1", "......11", "......11", ".1111111", "..111112", "....1122"   ; star
  symbol "........", ".2.....2", "..2....2", "...2..11", "......11", ".....111", "...11111", "2211111."   ; sun
  symbol "........", "...1...1", "....1..1", ".....1.1", "......11", "...11111", ".......1", "11111111"   ; snowflake
  symbol "........", ".11..11.", ".11..11.", "........", "........", ".11..11.", ".11..11.", "........"   ; dots
  symbol "........", "....2222", "...2....", "..2..111", ".2..1...", ".2.1..22", ".2.1.2..", ".2.1.2.1"   ; target
  sprite_art deck1
deck2:
  card_art
  .include "font.inc"
  bank_rest deck2
  ; deck 3: stripes and waves
  symbol "........", "........", "..111111", "........", "..222222", "........", "..111111", "........"   ; bars
  symbol "........", "........", "..1.2.1.", "..1.2.1.", "..1.2.1.", "..1.2.1.", "..1.2.1.", "..1.2.1."   ; columns
  symbol "........", "........", "..1122..", "..1122..", "..2211..", "..2211..", "..1122..", "..1122.."   ; checks
  symbol "........", "........", "...11...", "..1..1..", ".1....1.", "........", "...22...", "..2..2.."   ; waves
  symbol "........", ".......1", "......1.", ".....1.2", "....1.2.", "...1.2.1", "..1.2.1.", ".1.2.1.2"   ; nested diamonds
  symbol "........", ".1111111", "..111111", "...11111", "....1111", ".....111", "......11", ".......1"   ; hourglass
  sprite_art deck2
deck3:
  card_art
  .include "font.inc"
  bank_rest deck3
  ; deck 4: dots and bursts
  symbol "........", "........", "........", "........", ".....222", "....2111", "....2111", "....2111"   ; dot
  symbol "........", ".2222222", ".2......", ".2......", ".2......", ".2...111", ".2...111", ".2...111"   ; framed dot
  symbol "........", "........", "..2222..", "..2112..", "..2112..", "..2222..", "........", "........"   ; four dots
  symbol "........", ".1111111", ".111111.", ".11111..", ".1111...", ".111....", ".11.....", ".1......"   ; corners
  symbol "........", ".2......", "..2...2.", "...2..2.", "....2.2.", ".......2", ".2222221", "......11"   ; burst
  symbol "........", "...2222.", "..2....2", ".2..11..", ".2.1..2.", ".2.1.2..", ".2..1...", "..2....1"   ; swirl
  sprite_art deck3
