; Octopad game toolkit: power-on reset, the NMI (sprite DMA, VRAM queue, scroll, sound) and
; the vblank-synchronised main-loop wait. Uses only the NES hardware; links into every game.
.include "octo.inc"

.segment "ZEROPAGE"
nmi_count:    .res 1   ; frames since power-on (wraps)
nmi_ready:    .res 1   ; 1 = the main loop finished a frame; the NMI may update the PPU
ppu_ctrl:     .res 1   ; value the NMI writes to PPUCTRL (keep CTRL_NMI set)
ppu_mask:     .res 1   ; value the NMI writes to PPUMASK
scroll_x:     .res 1
scroll_y:     .res 1
tmp0:         .res 1   ; scratch, clobbered by read_pads and the print routines
tmp1:         .res 1
tmp2:         .res 1
tmp3:         .res 1
ptr0:         .res 2   ; source pointer for print_str, vram_copy, oam_meta, pal_load
ptr1:         .res 2   ; scratch pointer for the game

.segment "OAM"
oam_buf:      .res 256

.segment "VECTORS"
  .addr nmi, reset, game_irq

.segment "CODE"

; Power-on and reset: silence, wait for the PPU to warm up (two vblanks), clear RAM, name
; tables and palette, start the sound engine and NMI, then run the game.
.proc reset
  sei
  cld
  ldx #$40
  stx $4017              ; frame counter: 4-step, no APU IRQ
  ldx #$FF
  txs
  inx
  stx PPUCTRL
  stx PPUMASK
  stx $4010              ; no DMC IRQ
  stx APUSTATUS
  jsr game_boot
  bit PPUSTATUS
@vbl1:
  bit PPUSTATUS
  bpl @vbl1
  lda #0
  tax
@clear:
  sta $00,x
  sta $0100,x
  sta $0300,x
  sta $0400,x
  sta $0500,x
  sta $0600,x
  sta $0700,x
  inx
  bne @clear
  lda #$FF
  sta vram_buf           ; the VRAM queue starts empty
@hide:
  sta oam_buf,x
  inx
  bne @hide
@vbl2:
  bit PPUSTATUS
  bpl @vbl2
  jsr vram_clear_nt
  ; palette: all black
  ppu_addr $3F00
  lda #$0F
  ldx #32
@pal:
  sta PPUDATA
  dex
  bne @pal
  jsr sound_init
  lda #$A5
  sta rng_seed
  sta rng_seed+1
  lda #CTRL_NMI
  sta ppu_ctrl
  sta PPUCTRL
  jmp game_main
.endproc

.proc nmi
  pha
  txa
  pha
  tya
  pha
  lda nmi_ready
  beq @late
  lda #0
  sta OAMADDR
  lda #>oam_buf
  sta OAMDMA
  jsr vram_flush
  bit PPUSTATUS
  lda scroll_x
  sta PPUSCROLL
  lda scroll_y
  sta PPUSCROLL
  lda ppu_ctrl
  sta PPUCTRL
  lda ppu_mask
  sta PPUMASK
  lda #0
  sta nmi_ready
@late:
  jsr game_nmi           ; every frame, also when the main loop is late (MMC3 splits need it)
  jsr sound_update
  inc nmi_count
  pla
  tay
  pla
  tax
  pla
  rti
.endproc

; Ends the main loop's frame: lets the next NMI show what was prepared and waits for it.
.proc wait_nmi
  lda #1
  sta nmi_ready
  lda nmi_count
@wait:
  cmp nmi_count
  beq @wait
  rts
.endproc

; Turns rendering off at the next vblank; afterwards the game may write the PPU directly
; (the NMI leaves the PPU alone until the next wait_nmi).
.proc ppu_off
  lda #0
  sta ppu_mask
  jsr wait_nmi
  lda #0
  sta PPUMASK
  rts
.endproc

; A = PPUMASK value: turns rendering on at the next vblank.
.proc ppu_on
  sta ppu_mask
  jmp wait_nmi
.endproc

; Reads both joypads (twice until two reads agree, since a DMC fetch can corrupt a read)
; into pad_held, pad_pressed (new this frame) and pad_released. Clobbers tmp0-tmp3.
.proc read_pads
@again:
  jsr read_raw
  lda tmp0
  sta tmp2
  lda tmp1
  sta tmp3
  jsr read_raw
  lda tmp0
  cmp tmp2
  bne @again
  lda tmp1
  cmp tmp3
  bne @again
  ldx #1
@each:
  lda pad_held,x
  eor #$FF
  and tmp0,x
  sta pad_pressed,x
  lda tmp0,x
  eor #$FF
  and pad_held,x
  sta pad_released,x
  lda tmp0,x
  sta pad_held,x
  dex
  bpl @each
  rts
read_raw:
  lda #1
  sta JOY1
  lsr a
  sta JOY1
  ldx #8
@bit:
  lda JOY1
  and #3
  cmp #1
  rol tmp0
  lda JOY2
  and #3
  cmp #1
  rol tmp1
  dex
  bne @bit
  rts
.endproc

.segment "ZEROPAGE"
pad_held:     .res 2
pad_pressed:  .res 2
pad_released: .res 2
