; Octopad game toolkit: the sound engine. Music plays on the two squares, the triangle and
; the noise channel (streams 0-3); a sound effect takes over one channel (streams 4-7) while
; it lasts, replacing a running effect only if its priority is at least as high; DMC samples
; start from the game or from a music stream. The game supplies the tables (README.md).
; Call sound_update once per frame (the toolkit's NMI does).
.include "octo.inc"

.macpack longbranch
NSTREAM = 8

.segment "ZEROPAGE"
sptr: .res 2

.segment "BSS"
s_active: .res NSTREAM
s_ptr_lo: .res NSTREAM
s_ptr_hi: .res NSTREAM
s_wait:   .res NSTREAM    ; frames until the next byte is read
s_dur:    .res NSTREAM    ; note length in frames
s_ins:    .res NSTREAM
s_vol:    .res NSTREAM    ; current envelope volume 0-15
s_envt:   .res NSTREAM    ; frames until the next envelope step
s_per_lo: .res NSTREAM
s_per_hi: .res NSTREAM
s_slide:  .res NSTREAM    ; signed period change per frame
s_ret_lo: .res NSTREAM
s_ret_hi: .res NSTREAM
s_prio:   .res NSTREAM
ch_owner: .res 4          ; stream that last wrote each channel
ch_last:  .res 4          ; last period high byte written ($FF = write again)
music_req: .res 1         ; 0 none, $FF stop, n = start song n-1
sfx_req:  .res 4          ; per channel: 0 none, n = start effect n-1
dmc_req:  .res 1          ; 0 none, n = start sample n-1

.segment "CODE"

.proc sound_init
  lda #$0F
  sta APUSTATUS
  lda #$08               ; sweep off, negate set so low notes are not muted
  sta $4001
  sta $4005
  lda #$80
  sta $4008
  lda #$30
  sta $4000
  sta $4004
  sta $400C
  lda #0
  sta $4011
  ldx #NSTREAM-1
@clr:
  sta s_active,x
  dex
  bpl @clr
  lda #$FF
  ldx #3
@ch:
  sta ch_last,x
  sta ch_owner,x
  dex
  bpl @ch
  rts
.endproc

; A = song number. Takes effect at the next frame.
.proc music_play
  clc
  adc #1
  sta music_req
  rts
.endproc

.proc music_stop
  lda #$FF
  sta music_req
  rts
.endproc

; A = effect number (row of snd_sfx). Keeps X and Y.
.proc sfx_play
  sta sfx_tmp
  tya
  pha
  lda sfx_tmp
  asl a
  asl a
  tay
  lda snd_sfx,y          ; channel 0-3
  and #3
  tay
  lda sfx_tmp
  clc
  adc #1
  sta sfx_req,y
  pla
  tay
  rts
.endproc
.segment "BSS"
sptr_save: .res 1          ; scratch of the NMI side
sfx_tmp:   .res 1          ; scratch of sfx_play (main loop side)
.segment "CODE"

; A = sample number (row of snd_dmc).
.proc dmc_play
  clc
  adc #1
  sta dmc_req
  rts
.endproc

.proc sound_update
  ; --- requests
  lda music_req
  beq @no_music
  cmp #$FF
  bne @start_song
  ldx #3
  lda #0
@stop:
  sta s_active,x
  dex
  bpl @stop
  jmp @music_done
@start_song:
  sec
  sbc #1
  asl a
  asl a
  asl a
  tay                    ; song * 8 = offset of its four stream pointers
  ldx #0
@stream:
  lda snd_songs,y
  sta s_ptr_lo,x
  lda snd_songs+1,y
  sta s_ptr_hi,x
  jsr stream_start
  iny
  iny
  inx
  cpx #4
  bne @stream
@music_done:
  lda #0
  sta music_req
@no_music:
  ldx #3
@sfx:
  lda sfx_req,x
  beq @next_sfx
  sec
  sbc #1
  asl a
  asl a
  tay
  lda s_active+4,x
  beq @take
  lda snd_sfx+1,y
  cmp s_prio+4,x
  bcc @refused
@take:
  lda snd_sfx+1,y
  sta s_prio+4,x
  lda snd_sfx+2,y
  sta s_ptr_lo+4,x
  lda snd_sfx+3,y
  sta s_ptr_hi+4,x
  txa
  pha
  clc
  adc #4
  tax
  jsr stream_start
  pla
  tax
@refused:
  lda #0
  sta sfx_req,x
@next_sfx:
  dex
  bpl @sfx
  lda dmc_req
  beq @no_dmc
  sec
  sbc #1
  jsr dmc_start
  lda #0
  sta dmc_req
@no_dmc:
  ; --- advance every stream
  ldx #NSTREAM-1
@tick:
  lda s_active,x
  beq @idle
  jsr stream_tick
@idle:
  dex
  bpl @tick
  jmp output
.endproc

; X = stream with s_ptr set: active if the pointer is not null.
.proc stream_start
  lda #0
  sta s_slide,x
  sta s_vol,x
  sta s_ins,x
  lda #8
  sta s_dur,x
  lda #1
  sta s_wait,x
  lda s_ptr_hi,x
  beq @off
  lda #1
@off:
  sta s_active,x
  rts
.endproc

; A = sample number: programs and restarts the DMC.
.proc dmc_start
  sta sptr_save
  asl a
  clc
  adc sptr_save
  tay                    ; 3 bytes per sample: rate, address/64, (length-1)/16
  lda snd_dmc,y
  sta $4010
  lda snd_dmc+1,y
  sta $4012
  lda snd_dmc+2,y
  sta $4013
  lda #$0F
  sta APUSTATUS
  lda #$1F
  sta APUSTATUS
  rts
.endproc

; X = active stream: slide, then the next bytes when its note ends, else the envelope.
.proc stream_tick
  lda s_slide,x
  beq @noslide
  clc
  adc s_per_lo,x
  sta s_per_lo,x
  lda s_slide,x
  and #$80
  beq @pos
  lda #$FF
@pos:
  adc s_per_hi,x
  and #$07
  sta s_per_hi,x
@noslide:
  dec s_wait,x
  beq read
  ; envelope: one volume step down every `rate` frames, not below the floor
  lda s_ins,x
  asl a
  asl a
  tay
  lda snd_instr+2,y
  beq @done
  dec s_envt,x
  bne @done
  sta s_envt,x
  lda s_vol,x
  cmp snd_instr+3,y
  beq @done
  bcc @done
  dec s_vol,x
@done:
  rts

read:
  lda s_ptr_lo,x
  sta sptr
  lda s_ptr_hi,x
  sta sptr+1
  ldy #0
next:
  lda (sptr),y
  iny
  cmp #REST
  jcc note
  jeq rest
  cmp #TIE
  jeq settime
  cmp #$80
  bcc next
  cmp #$C0
  bcc dur
  cmp #$D0
  bcc ins
  cmp #$E0
  bcc next
  cmp #SLIDE
  bcc dmc
  beq slide
  cmp #RET
  beq ret
  cmp #$FD
  beq call
  cmp #$FE
  beq jump
  cmp #SEND
  beq end
  jmp next
dur:
  and #$3F
  sta s_dur,x
  jmp next
ins:
  and #$0F
  sta s_ins,x
  jmp next
dmc:
  and #$0F
  sty sptr_y
  jsr dmc_start
  ldy sptr_y
  jmp next
slide:
  lda (sptr),y
  iny
  sta s_slide,x
  jmp next
call:
  tya
  clc
  adc #2
  adc sptr
  sta s_ret_lo,x
  lda sptr+1
  adc #0
  sta s_ret_hi,x
jump:
  lda (sptr),y
  pha
  iny
  lda (sptr),y
  sta sptr+1
  pla
  sta sptr
  ldy #0
  jmp next
ret:
  lda s_ret_lo,x
  sta sptr
  lda s_ret_hi,x
  sta sptr+1
  ldy #0
  jmp next
end:
  lda #0
  sta s_active,x
  sta s_vol,x
  rts
rest:
  lda #0
  sta s_vol,x
  jmp settime
note:
  sty sptr_y
  pha
  txa
  and #3
  cmp #3
  beq @noise
  pla
  tay
  lda period_lo,y
  sta s_per_lo,x
  lda period_hi,y
  sta s_per_hi,x
  jmp @env
@noise:
  pla
  sta s_per_lo,x
  lda #0
  sta s_per_hi,x
@env:
  lda s_ins,x
  asl a
  asl a
  tay
  lda snd_instr+1,y
  sta s_vol,x
  lda snd_instr+2,y
  sta s_envt,x
  ldy sptr_y
settime:
  lda s_dur,x
  sta s_wait,x
  tya
  clc
  adc sptr
  sta s_ptr_lo,x
  lda sptr+1
  adc #0
  sta s_ptr_hi,x
  rts
.endproc
.segment "BSS"
sptr_y: .res 1
.segment "CODE"

; Writes each channel from its effect stream if one is playing, else from its music stream.
.proc output
  ldx #3
@chan:
  stx chan
  lda s_active+4,x
  beq @music
  txa
  clc
  adc #4
  bne @own               ; always taken
@music:
  txa
@own:
  tay                    ; Y = owning stream
  cmp ch_owner,x
  beq @same
  sta ch_owner,x
  lda #$FF
  sta ch_last,x
@same:
  lda s_active,y
  beq @silent
  lda s_vol,y
@silent:
  sta vol
  lda s_per_lo,y
  sta plo
  lda s_per_hi,y
  sta phi
  lda s_ins,y
  asl a
  asl a
  tay
  lda snd_instr,y
  sta duty
  cpx #2
  beq @tri
  bcs @noise
  ; squares: X = 0 or 1, register offset X*4
  txa
  asl a
  asl a
  tay
  lda vol
  ora duty
  ora #$30
  sta $4000,y
  lda plo
  sta $4002,y
  lda phi
  cmp ch_last,x
  beq @next
  sta ch_last,x
  ora #$F8
  sta $4003,y
  jmp @next
@tri:
  lda vol
  beq @tri_off
  lda #$FF
  sta $4008
  lda plo
  sta $400A
  lda phi
  cmp ch_last,x
  beq @next
  sta ch_last,x
  ora #$F8
  sta $400B
  jmp @next
@tri_off:
  lda #$80
  sta $4008
  jmp @next
@noise:
  lda vol
  ora #$30
  sta $400C
  lda plo
  and #$10
  asl a
  asl a
  asl a
  sta phi
  lda plo
  and #$0F
  ora phi
  sta $400E
  lda ch_last,x
  beq @next
  lda #0
  sta ch_last,x
  lda #$F8
  sta $400F
@next:
  ldx chan
  dex
  jpl @chan
  rts
.endproc
.segment "BSS"
chan: .res 1
vol:  .res 1
plo:  .res 1
phi:  .res 1
duty: .res 1
.segment "CODE"

; Square and triangle periods of notes C2..B7 for the NTSC CPU clock:
; period = 1789773 / (16 * f) - 1 with f = 440 * 2^((n - 33) / 12).
period_lo:
  .byte $AD,$4D,$F3,$9D,$4C,$00,$B8,$74,$34,$F8,$BF,$89,$56,$26,$F9,$CE,$A6,$80,$5C,$3A
  .byte $1A,$FB,$DF,$C4,$AB,$93,$7C,$67,$52,$3F,$2D,$1C,$0C,$FD,$EF,$E1,$D5,$C9,$BD,$B3
  .byte $A9,$9F,$96,$8E,$86,$7E,$77,$70,$6A,$64,$5E,$59,$54,$4F,$4B,$46,$42,$3F,$3B,$38
  .byte $34,$31,$2F,$2C,$29,$27,$25,$23,$21,$1F,$1D,$1B
period_hi:
  .byte $06,$06,$05,$05,$05,$05,$04,$04,$04,$03,$03,$03,$03,$03,$02,$02,$02,$02,$02,$02
  .byte $02,$01,$01,$01,$01,$01,$01,$01,$01,$01,$01,$01,$01,$00,$00,$00,$00,$00,$00,$00
  .byte $00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00
  .byte $00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00,$00
