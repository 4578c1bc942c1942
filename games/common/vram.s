; Octopad game toolkit: the VRAM update queue (written by the main loop, copied to the PPU by
; the NMI) and direct PPU writes for use while rendering is off.
.include "octo.inc"

VRAM_BUF_SIZE = 192

.segment "BSS"
vram_buf: .res VRAM_BUF_SIZE
vram_idx: .res 1
vram_drop: .res 1        ; 1 = the last header was refused: vram_byte drops its bytes

.segment "CODE"

; Queue entry header: A = PPU address high, X = low, Y = byte count (1-127), +$80 for a
; column (address step 32). Append the bytes with vram_byte. The queue stays terminated.
; An entry that does not fit into the queue whole is refused (carry set; vram_byte then drops
; its bytes), so the queue never runs over and never holds half an update; carry clear when
; queued. Clobbers X; keeps Y.
.proc vram_hdr
  pha
  tya
  and #$7F
  sec                    ; count + 1 (the end mark after the entry)
  adc vram_idx
  bcs @refuse
  adc #3                 ; + the header
  bcs @refuse
  cmp #VRAM_BUF_SIZE + 1
  bcs @refuse
  txa
  ldx vram_idx
  sta vram_buf+1,x
  pla
  sta vram_buf,x
  tya
  sta vram_buf+2,x
  inx
  inx
  inx
  stx vram_idx
  lda #VRAM_END
  sta vram_buf,x
  lda #0
  sta vram_drop
  clc
  rts
@refuse:
  pla
  lda #1
  sta vram_drop
  sec
  rts
.endproc

; Appends A to the queue (nothing when its entry was refused). Clobbers X; keeps Y.
.proc vram_byte
  ldx vram_drop
  bne @done
  ldx vram_idx
  sta vram_buf,x
  inx
  stx vram_idx
  lda #VRAM_END
  sta vram_buf,x
@done:
  rts
.endproc

; NMI side: copies every queued entry to the PPU and empties the queue.

.proc vram_flush
  bit PPUSTATUS
  ldx #0
@entry:
  lda vram_buf,x
  cmp #VRAM_END
  beq @done
  sta PPUADDR
  lda vram_buf+1,x
  sta PPUADDR
  lda vram_buf+2,x
  bmi @column
  lda ppu_ctrl
  and #<~CTRL_INC32
  jmp @setctrl
@column:
  lda ppu_ctrl
  ora #CTRL_INC32
@setctrl:
  sta PPUCTRL
  lda vram_buf+2,x
  and #$7F
  tay
  inx
  inx
  inx
@byte:
  lda vram_buf,x
  sta PPUDATA
  inx
  dey
  bne @byte
  jmp @entry
@done:
  lda #0
  sta vram_idx
  lda #VRAM_END
  sta vram_buf
  rts
.endproc

; Rendering off: A = value, X = number of 256-byte pages, at the current PPU address.
.proc vram_fill
  ldy #0
@loop:
  sta PPUDATA
  iny
  bne @loop
  dex
  bne @loop
  rts
.endproc

; Rendering off: copies tmp1:tmp0 bytes from ptr0 to the current PPU address.
.proc vram_copy
  ldy #0
  ldx tmp1
  beq @rest
@page:
  lda (ptr0),y
  sta PPUDATA
  iny
  bne @page
  inc ptr0+1
  dex
  bne @page
@rest:
  ldx tmp0
  beq @done
@tail:
  lda (ptr0),y
  sta PPUDATA
  iny
  dex
  bne @tail
@done:
  rts
.endproc

; Rendering off: clears all four name tables (and their attributes) to tile 0.
.proc vram_clear_nt
  ppu_addr $2000
  lda #0
  ldx #16
  jmp vram_fill
.endproc

; Queues the 32 palette bytes at ptr0.
.proc pal_load
  lda #$3F
  ldx #$00
  ldy #32
  jsr vram_hdr
  ldy #0
@loop:
  lda (ptr0),y
  jsr vram_byte
  iny
  cpy #32
  bne @loop
  rts
.endproc
