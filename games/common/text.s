; Octopad game toolkit: text and number printing with our font (tiles $20-$5F hold the
; ASCII characters space to underscore, so ca65 strings are tile numbers).
.include "octo.inc"

.segment "BSS"
num_buf: .res 5          ; five decimal digits as tiles, most significant first

.segment "CODE"

; Queues the zero-terminated string at ptr0 for PPU address A (high) : X (low).
; Clobbers tmp2, tmp3.
.proc print_str
  sta tmp3
  stx tmp2
  ldy #0
@len:
  lda (ptr0),y
  beq @counted
  iny
  bne @len
@counted:
  cpy #0
  beq @done
  lda tmp3
  ldx tmp2
  jsr vram_hdr
  ldy #0
@copy:
  lda (ptr0),y
  beq @done
  jsr vram_byte
  iny
  bne @copy
@done:
  rts
.endproc

; Rendering off: writes the zero-terminated string at ptr0 at the current PPU address.
.proc print_direct
  ldy #0
@loop:
  lda (ptr0),y
  beq @done
  sta PPUDATA
  iny
  bne @loop
@done:
  rts
.endproc

; A = low, X = high byte of a number: fills num_buf with its five digits. Clobbers tmp2, tmp3.
.proc num_to_dec
  sta tmp2
  stx tmp3
  ldx #0
@digit:
  lda #'0'
  sta num_buf,x
@sub:
  lda tmp2
  cmp pow_lo,x
  lda tmp3
  sbc pow_hi,x
  bcc @next
  sta tmp3
  lda tmp2
  sbc pow_lo,x           ; carry is set here
  sta tmp2               ; (the borrow already went into the high byte)
  inc num_buf,x
  jmp @sub
@next:
  inx
  cpx #5
  bne @digit
  rts
pow_lo: .byte <10000, <1000, <100, <10, <1
pow_hi: .byte >10000, >1000, >100, >10, >1
.endproc

; Queues the last Y digits (1-5) of num_buf at PPU address A (high) : X (low).
.proc print_dec
  sty tmp3
  jsr vram_hdr
  lda #5
  sec
  sbc tmp3
  tay
@loop:
  lda num_buf,y
  jsr vram_byte
  iny
  cpy #5
  bne @loop
  rts
.endproc
