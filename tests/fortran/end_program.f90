! A program that ends without STOP or CLOSE: its buffered file is flushed at exit, and
! values read from standard input are echoed.
program end_program
  implicit none
  integer :: a, b
  character(len=6) :: word
  read *, a, b, word
  open (63, file='result.txt', status='replace')
  write (63, '(I0, "+", I0, "=", I0, 1X, A)') a, b, a + b, word
  print *, 'sum written'
end program end_program
