; Octopad game toolkit, optional part: copies from another 32 KiB program bank while the
; home bank is out of view. The copy loop runs from RAM, since switching the window also
; switches away the code that asked for it.
.include "octo.inc"
.include "bank32.inc"

.segment "ZEROPAGE"
bank_home:   .res 1      ; register value of the running bank (a game keeps its other bits here)
bank_sel:    .res 1      ; register value of the bank to copy from
bank_pages:  .res 1      ; whole 256-byte pages to copy
bank_to_ppu: .res 1      ; $80 = to PPUDATA (rendering off), 0 = to RAM at ptr1

.segment "CODE"

; Power-on: puts the copy loop into RAM and maps the home bank.
.proc bank_init
  ldx #copy_end - copy_code - 1
: lda copy_code,x
  sta bank_ram,x
  dex
  bpl :-
  lda bank_home
  jmp bank_write
.endproc

; A = register value: writes it to the board's bank register (any address $8000-$FFFF).
.proc bank_write
  tax
  sta BANK_IDENT,x
  rts
.endproc

; Copies bank_pages pages from ptr0 in bank bank_sel to PPUDATA (bank_to_ppu = $80) or to
; ptr1, then maps bank_home again. The NMI is held off meanwhile (its code is not in view),
; so call it with rendering off. Clobbers A, X, Y, ptr0, ptr1.
.proc bank_copy
  lda #0
  sta PPUCTRL
  jsr bank_ram
  lda ppu_ctrl
  sta PPUCTRL
  rts
.endproc

; Position-independent: only branches inside, absolute addresses of fixed things.
copy_code:
  ldx bank_sel
  txa
  sta BANK_IDENT,x
  ldx bank_pages
  ldy #0
@loop:
  lda (ptr0),y
  bit bank_to_ppu
  bpl @ram
  sta PPUDATA
  bmi @next
@ram:
  sta (ptr1),y
@next:
  iny
  bne @loop
  inc ptr0+1
  inc ptr1+1
  dex
  bne @loop
  ldx bank_home
  txa
  sta BANK_IDENT,x
  rts
copy_end:

.segment "BSS"
bank_ram:    .res copy_end - copy_code
