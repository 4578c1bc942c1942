; Octopad game toolkit: sprite helpers over the OAM shadow page (sent by DMA in the NMI) and
; the random number generator.
.include "octo.inc"

.segment "ZEROPAGE"
oam_index: .res 1        ; next free OAM byte (multiple of 4)
spr_x:     .res 1        ; inputs of oam_put / oam_meta
spr_y:     .res 1        ; screen line of the sprite's top row
spr_tile:  .res 1
spr_attr:  .res 1
rng_seed:  .res 2        ; never both zero

.segment "CODE"

.proc oam_begin
  lda #0
  sta oam_index
  rts
.endproc

; One 8x8 sprite from spr_x, spr_y, spr_tile, spr_attr. Keeps Y; ignored once 63 are used.
.proc oam_put
  ldx oam_index
  cpx #252
  bcs @full
  lda spr_y
  sec
  sbc #1                 ; OAM holds the line before the sprite's first row
  sta oam_buf,x
  lda spr_tile
  sta oam_buf+1,x
  lda spr_attr
  sta oam_buf+2,x
  lda spr_x
  sta oam_buf+3,x
  txa
  clc
  adc #4
  sta oam_index
@full:
  rts
.endproc

; A metasprite at spr_x, spr_y: ptr0 points at rows of (dx, dy, tile, attr), signed offsets,
; ended by dx = $80. spr_attr is ORed into each attribute. Pieces off the screen are dropped.
.proc oam_meta
  ldy #0
@piece:
  lda (ptr0),y
  cmp #$80
  beq @done
  ldx oam_index
  cpx #252
  bcs @done
  ; x = spr_x + dx, dropped if it wraps past either edge
  clc
  adc spr_x
  sta oam_buf+3,x
  lda (ptr0),y
  bmi @neg
  bcs @skip4
  bcc @xok
@neg:
  bcc @skip4
@xok:
  iny
  lda (ptr0),y
  clc
  adc spr_y
  cmp #240
  bcs @skip3
  sbc #0                 ; carry clear: subtracts one (OAM y is the line before)
  sta oam_buf,x
  iny
  lda (ptr0),y
  sta oam_buf+1,x
  iny
  lda (ptr0),y
  ora spr_attr
  sta oam_buf+2,x
  iny
  txa
  clc
  adc #4
  sta oam_index
  jmp @piece
@skip4:
  iny
@skip3:
  iny
  iny
  iny
  jmp @piece
@done:
  rts
.endproc

; Hides every sprite from oam_index to the end of the page.
.proc oam_finish
  ldx oam_index
  lda #$FF
@loop:
  sta oam_buf,x
  inx
  inx
  inx
  inx
  bne @loop
  rts
.endproc

.proc oam_hide_all
  lda #0
  sta oam_index
  jmp oam_finish
.endproc

; A = next pseudo-random byte (16-bit Galois shift register). Keeps X and Y.
.proc rand8
  tya
  pha
  ldy #8
  lda rng_seed
@bit:
  asl a
  rol rng_seed+1
  bcc @next
  eor #$39
@next:
  dey
  bne @bit
  sta rng_seed
  pla
  tay
  lda rng_seed
  rts
.endproc

; A = random number 0 .. A-1 (A = 0 means 256). Keeps X and Y; clobbers tmp2, tmp3.
.proc rand_range
  sta tmp3
  txa
  pha
  jsr rand8
  sta tmp2
  lda tmp3
  beq @whole
  lda #0
  ldx #8
  lsr tmp2
@loop:
  bcc @noadd
  clc
  adc tmp3
@noadd:
  ror a
  ror tmp2
  dex
  bne @loop
  sta tmp3
  pla
  tax
  lda tmp3
  rts
@whole:
  pla
  tax
  lda tmp2
  rts
.endproc
