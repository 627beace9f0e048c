! The decimal symbol, the sign and the rounding of formatted and list-directed values, blank
! and padding rules of input and the delimiters of character values: set by OPEN, by a
! READ or WRITE for itself, and by edit descriptors, also in formats made at run time.
program edit_modes
  implicit none
  real :: x, y
  integer :: n, ios
  character(len=20) :: fmt, decimal, round, sign
  character(len=8) :: short
  character(len=12) :: text

  x = 3.14159
  ! A statement's own modes.
  write (*, '(F8.3)', decimal='comma') x
  write (*, '(F8.2)', round='up') 1.001
  write (*, '(I4, F6.1)', sign='plus') 5, 2.5
  write (*, *, delim='quote') 'say "hi"'

  ! Edit descriptors change the modes as the format goes.
  write (*, '(DC, F8.3, DP, F8.3)') x, x
  write (*, '(RD, F6.2, RU, F6.2, RZ, F6.2, RN, F6.2, RC, F6.2, RP, F6.2)') &
      -0.125, -0.125, -0.125, 0.125, 0.125, 0.125
  write (*, '(SP, I4, SS, I4, S, I4)') 5, 5, 5
  fmt = '(dc, 2f8.2)'
  write (*, fmt) 1.5, -2.25

  ! A unit's modes from OPEN, reported by INQUIRE and kept for its statements.
  open (10, file='modes.txt', decimal='comma', sign='plus', round='zero', status='replace')
  inquire (10, decimal=decimal, round=round, sign=sign)
  print '(6A)', trim(decimal), ' ', trim(round), ' ', trim(sign)
  write (10, '(F8.2, F8.2)') 1.999, -1.999
  write (10, *) 2.5, (1.5, -0.5)
  rewind (10)
  read (10, '(F8.2, F8.2)') x, y
  print '(2F8.3)', x, y
  read (10, *) x
  print '(F8.3)', x
  close (10, status='delete')

  ! Decimal commas in input: the semicolon separates values.
  text = '1,5  2,75'
  read (text, '(DC, 2F5.2)') x, y
  print '(2F8.3)', x, y
  text = '4,25; 0,5'
  read (text, *, decimal='comma') x, y
  print '(2F8.3)', x, y

  ! Blanks in a numeric field: ignored or zeros.
  text = '  1 2'
  read (text, '(I5)', blank='zero') n
  print '(I0)', n
  read (text, '(BN, I5)') n
  print '(I0)', n
  read (text, '(BZ, I5)') n
  print '(I0)', n

  ! A record shorter than the format asks for: padded with blanks, or an error.
  short = '12'
  read (short(1:2), '(I5)', pad='yes') n
  print '(I0)', n
  read (short(1:2), '(I5)', pad='no', iostat=ios) n
  print '(A, L1)', 'PAD=''NO'' fails: ', ios > 0
end program edit_modes
