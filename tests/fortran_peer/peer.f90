! A peer program for the unformatted interoperability tests: "write DIR" writes peer_le.dat
! and peer_be.dat (CONVERT='BIG_ENDIAN'); "read DIR" reads lib_le.dat and lib_be.dat and
! prints what it found. Both hold the same three records.
program peer
  implicit none
  character(len=16) :: mode
  character(len=512) :: dir
  call get_command_argument(1, mode)
  call get_command_argument(2, dir)
  if (mode == 'write') then
    call put(trim(dir)//'/peer_le.dat', 'little_endian')
    call put(trim(dir)//'/peer_be.dat', 'big_endian')
  else
    call get(trim(dir)//'/lib_le.dat', 'little_endian')
    call get(trim(dir)//'/lib_be.dat', 'big_endian')
  end if
contains
  subroutine put(name, order)
    character(len=*), intent(in) :: name, order
    integer :: i, a(1000)
    do i = 1, 1000
      a(i) = i * 3
    end do
    open (10, file=name, form='unformatted', access='sequential', convert=order, status='replace')
    write (10) 42, 3.25d0, 'peer'
    write (10) a
    write (10)
    write (10) -7_8, cmplx(1.5, -2.0)
    close (10)
  end subroutine
  subroutine get(name, order)
    character(len=*), intent(in) :: name, order
    integer :: n, i, a(1000), bad
    integer(8) :: k
    real(8) :: x
    complex :: z
    character(len=4) :: text
    open (10, file=name, form='unformatted', access='sequential', convert=order, status='old')
    read (10) n, x, text
    read (10) a
    read (10)
    read (10) k, z
    close (10)
    bad = 0
    do i = 1, 1000
      if (a(i) /= i * 3) bad = bad + 1
    end do
    write (*, '(A,1X,I0,1X,F6.3,1X,A,1X,I0,1X,I0,2(1X,F5.2))') order, n, x, text, bad, k, z
  end subroutine
end program
