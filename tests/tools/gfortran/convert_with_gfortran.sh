#!/usr/bin/env bash
# Files of gfortran programs through vornmd-data: big-endian records (in 64-byte subrecords)
# converted to native ones, and native records converted to big-endian ones, each read by a
# gfortran program built for the converted file's byte order and compared byte for byte with
# the file gfortran writes in that order itself.
set -euo pipefail
tool=$1 gfortran=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$gfortran" -o write_native "$src/write_records.f90"
"$gfortran" -fconvert=big-endian -o write_big "$src/write_records.f90"
"$gfortran" -fconvert=big-endian -fmax-subrecord-length=64 -o write_big_pieces "$src/write_records.f90"
"$gfortran" -o read_native "$src/read_records.f90"
"$gfortran" -fconvert=big-endian -o read_big "$src/read_records.f90"

./write_native && mv records.dat native.dat
./write_big && mv records.dat big.dat
./write_big_pieces && mv records.dat big_pieces.dat
./read_native native.dat > reference.txt

# Big-endian to native: the records gfortran wrote in subrecords arrive whole.
"$tool" convert big_pieces.dat from_big.dat --from-convert big-endian --as 'I4,*R8' --quiet
cmp native.dat from_big.dat
./read_native from_big.dat > from_big.txt
diff -u reference.txt from_big.txt

# Native to big-endian.
"$tool" convert native.dat to_big.dat --to-convert big-endian --as 'I4,*R8' --quiet
cmp big.dat to_big.dat
./read_big to_big.dat > to_big.txt
diff -u reference.txt to_big.txt
echo "gfortran's files converted both ways"
