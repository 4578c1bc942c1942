; Stacker: the power-on stub at $FFE0 of every 16 KiB bank. Whichever bank the MMC1 shows at
; $C000 after power-on, a write with bit 7 set resets the chip to "last bank fixed at $C000",
; and the same stub in the fixed bank carries on into the toolkit's reset.
.include "octo.inc"

.macro bank_stub seg
  .segment seg
  .scope
  start:
    sei
    ldx #$FF
    txs
    stx $8000
    jmp reset
    .res $1A - (* - start), $FF
    .addr start, start, start
  .endscope
.endmacro

bank_stub "STUB0"
bank_stub "STUB1"
bank_stub "STUB2"

.segment "STUB3"
  sei
  ldx #$FF
  txs
  stx $8000
  jmp reset
