#pragma once

// A batch builds its plan on the heap a few hundred bytes at a time, about 1.5 KiB per item.
// glibc grows the heap in steps of 128 KiB and the kernel gives each new 4 KiB page on its first
// touch, one page fault at a time: some 5,000 faults for 10,000 items. Given its room at once and
// advised to take transparent huge pages there, the heap takes one fault per 2 MiB instead. Only
// address space is reserved: the memory used is what is touched, rounded to 2 MiB.
namespace BatchHeap {

// Before anything large is built, for a batch of about `items` items (more when a list of paths
// is to be read). Does nothing where the C library or the system offers none of it.
void Prepare(long long items);

// First thing in the program, before the arguments are read into lists: the room a `rename` or
// `preview` of these arguments takes. Other commands leave the heap as it is.
void PrepareForCommand(int argc, char* argv[]);

} // namespace BatchHeap
