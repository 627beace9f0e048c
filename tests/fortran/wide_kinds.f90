! REAL(16) and COMPLEX(16) values travel through unformatted files exactly; the kinds and
! forms the run-time library has no type or conversion for are refused by name.
program wide_kinds
  implicit none
  real(16) :: q, back
  complex(16) :: z, zback
  real(16) :: qs(3), qback(3)
  integer(16) :: big
  real(10) :: extended
  character(kind=4, len=3) :: wide
  integer :: ios
  character(len=200) :: msg

  q = 1.0_16 / 3.0_16
  z = cmplx(q, -2 * q, kind=16)
  qs = [q, 2 * q, 3 * q]
  open (30, file='quad.bin', form='unformatted', status='replace')
  write (30) q, z
  write (30) qs
  rewind (30)
  read (30) back, zback
  read (30) qback
  close (30, status='delete')
  print '(A, L1)', 'REAL(16) back exactly: ', back == q
  print '(A, L1)', 'COMPLEX(16) back exactly: ', zback == z
  print '(A, L1)', 'REAL(16) array back exactly: ', all(qback == qs)
  print '(A, F12.9)', 'as REAL(8): ', real(back, 8)

  write (*, '(F10.3)', iostat=ios, iomsg=msg) q
  print '(I0, 2A)', ios, ' ', trim(msg)
  big = 1
  write (*, *, iostat=ios, iomsg=msg) big
  print '(I0, 2A)', ios, ' ', trim(msg)
  extended = 1
  write (*, *, iostat=ios, iomsg=msg) extended
  print '(I0, 2A)', ios, ' ', trim(msg)
  wide = 4_'abc'
  write (*, '(A)', iostat=ios, iomsg=msg) wide
  print '(I0, 2A)', ios, ' ', trim(msg)
end program wide_kinds
