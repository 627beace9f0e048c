! A program compiled for big-endian unformatted data: the length words and the values of
! a record are stored most significant byte first, in files opened explicitly and
! implicitly, and read back; an OPEN that names its own byte order keeps it.
program convert_big_endian
  implicit none
  integer(4) :: k, k2, m(2)
  real(8) :: x, x2

  k = 258
  x = 1.5d0
  open (31, file='be.bin', form='unformatted', status='replace')
  write (31) k, x
  close (31)
  call dump('be.bin', 20)
  open (31, file='be.bin', form='unformatted', status='old')
  read (31) k2, x2
  close (31)
  print *, k2, x2

  write (34) -2_4
  close (34)
  call dump('fort.34', 12)

  open (33, file='le.bin', form='unformatted', status='replace', convert='little_endian')
  write (33) k
  close (33)
  call dump('le.bin', 12)

  open (35, file='dir.bin', form='unformatted', access='direct', recl=8, status='replace')
  write (35, rec=2) 7_4, 65536_4
  read (35, rec=2) m
  close (35)
  call dump('dir.bin', 16)
  print *, m

contains

  ! The first n bytes of a file in hexadecimal, read one byte per record.
  subroutine dump(name, n)
    character(*), intent(in) :: name
    integer, intent(in) :: n
    character(1) :: byte
    integer :: bytes(n), i
    open (40, file=name, form='unformatted', access='direct', recl=1, status='old')
    do i = 1, n
      read (40, rec=i) byte
      bytes(i) = ichar(byte)
    end do
    close (40)
    print '(A, 20(1X, Z2.2))', name, bytes
  end subroutine dump
end program convert_big_endian
