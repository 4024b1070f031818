// Leak-checker settings of the screen tests.
//
// The leak checker of this toolchain misreads a thread's dynamic TLS block
// now and then: a block that malloc placed 16 bytes into a page is taken
// for an old-style block with a header in front, whose "start" and "size"
// are then the allocator's bookkeeping, and the checker's own thread
// crashes scanning that range at exit. The screens run the software GL
// driver's threads, whose blocks trigger this often enough to fail a run.
// Thread-local storage is therefore not scanned for pointers: that can only
// report more leaks, never hide one, and the allocations that only TLS
// refers to (the dynamic loader's own) are suppressed here.

extern "C" const char *__lsan_default_options(void);
extern "C" const char *__lsan_default_suppressions(void);

extern "C" const char *__lsan_default_options(void)
{
    return "use_tls=0";
}

extern "C" const char *__lsan_default_suppressions(void)
{
    return "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n"
           "leak:_dl_allocate_tls\n"
           "leak:allocate_dtv\n"
           "leak:_dl_resize_dtv\n"
           "leak:tls_get_addr_tail\n";
}
