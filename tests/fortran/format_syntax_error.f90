! Formats held in variables: a text that does not compile is reported once by each
! statement that uses it, also after the same variable held a good format that was
! used before; good formats keep working from the first use on.
program format_syntax_error
  implicit none
  character(len=20) :: f
  integer :: ios, i

  f = '(I3, +)'
  do i = 1, 2
    write (*, f, iostat=ios) i
    print '(A, I0)', 'bad format: iostat ', ios
  end do
  f = '(I4)'
  do i = 1, 3
    write (*, f) i
  end do
  f = '(I4, 2X, +)'
  write (*, f, iostat=ios) 4
  print '(A, I0)', 'changed to a bad format: iostat ', ios
  f = 'I3'
  write (*, f) 5
  print *, 'not reached'
end program format_syntax_error
