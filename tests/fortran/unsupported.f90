! Forms the library does not have are refused by name: under IOSTAT= the statement fails
! with a message, without it the program ends with the diagnostic.
program unsupported
  implicit none
  integer :: ios, n
  real(16) :: q
  character(len=160) :: msg, line
  namelist /group/ n

  open (51, file='u.txt', encoding='UTF-8', iostat=ios, iomsg=msg)
  print '(I0, 2A)', ios, ' ', trim(msg)
  open (51, file='result.txt', status='replace', asynchronous='yes', iostat=ios, iomsg=msg)
  print '(I0, 2A)', ios, ' ', trim(msg)
  open (51, file='result.txt', status='replace')
  wait (51, iostat=ios, iomsg=msg)
  print '(I0, 2A)', ios, ' ', trim(msg)
  n = 1
  write (line, nml=group, iostat=ios, iomsg=msg)
  print '(I0, 2A)', ios, ' ', trim(msg)
  q = 1
  write (51, '(F10.3)', iostat=ios, iomsg=msg) q
  print '(I0, 2A)', ios, ' ', trim(msg)
  write (51, '(A)') 'still usable'
  close (51)
  open (52, file='u.txt', encoding='UTF-8')
  print *, 'not reached'
end program unsupported
