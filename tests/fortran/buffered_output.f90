! Whether a file written through the bridge is buffered: after one WRITE, and before the
! unit is closed, another process counts the bytes already in the file.
program buffered_output
  implicit none
  integer :: bytes
  open (10, file='b.txt', status='replace')
  write (10, '(A)') 'one record'
  call execute_command_line('wc -c < b.txt > size.txt')
  open (11, file='size.txt', status='old')
  read (11, *) bytes
  close (11)
  print '(A,I0)', 'bytes in the file before CLOSE: ', bytes
  close (10)
end program buffered_output
