! Unformatted sequential and direct-access files: arrays and sections written and read
! back, records out of order, a record that was never written.
program unformatted_direct
  implicit none
  real(8) :: a(4) = [1.0d0, -2.0d0, 0.125d0, 1.0d10]
  real(8) :: b(4)
  integer :: m(3, 2), k(3, 2), rec, ios, i
  integer :: r1(3), r2(3)

  m = reshape([(i, i = 1, 6)], [3, 2])
  open (21, file='seq.bin', form='unformatted', status='replace')
  write (21) a
  write (21) m(2, :), m(:, 2)
  close (21)
  open (21, file='seq.bin', form='unformatted', status='old')
  read (21) b
  read (21) k(1, 1:2), k(:, 2)
  close (21, status='delete')
  print *, all(a == b), k(1, 1:2), k(:, 2)

  open (22, file='dir.bin', form='unformatted', access='direct', recl=12, status='replace')
  do rec = 3, 1, -1
    write (22, rec=rec) rec, rec * 10, rec * 100
  end do
  read (22, rec=2) r1
  read (22, rec=3) r2
  print *, r1, r2
  read (22, rec=9, iostat=ios) r1
  print *, 'record 9: iostat', ios
  close (22, status='delete')
end program unformatted_direct
