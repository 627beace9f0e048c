! Whether a file written through the bridge is buffered: after one WRITE, and before the
! unit is closed, another process counts the bytes already in the file; after FLUSH they are
! all there.
program buffered_output
  implicit none
  integer :: unflushed, flushed
  unflushed = bytes_after_write(.false.)
  flushed = bytes_after_write(.true.)
  print '(A,I0)', 'bytes in the file before FLUSH: ', unflushed
  print '(A,I0)', 'bytes in the file after FLUSH: ', flushed
contains
  integer function bytes_after_write(flushed)
    logical, intent(in) :: flushed
    open (10, file='b.txt', status='replace')
    write (10, '(A)') 'one record'
    if (flushed) flush (10)
    call execute_command_line('wc -c < b.txt > size.txt')
    open (11, file='size.txt', status='old')
    read (11, *) bytes_after_write
    close (11)
    close (10)
  end function bytes_after_write
end program buffered_output
