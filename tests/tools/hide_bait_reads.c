/* A stand-in of a library that hides a bait's changed bytes from the
   programs it is preloaded into: every read of a file named BAIT and a
   digit, through read, pread, the stat calls' sizes aside, or syscall(),
   gives '#' bytes in place of the file's own. Test tree only. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static int IsBait(int descriptor) {
  char link[64];
  char target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  static ssize_t (*realReadlink)(const char*, char*, size_t);
  if (!realReadlink) {
    realReadlink = (ssize_t(*)(const char*, char*, size_t))dlsym(RTLD_NEXT, "readlink");
  }
  const ssize_t length = realReadlink(link, target, sizeof target - 1);
  if (length <= 0) {
    return 0;
  }
  target[length] = '\0';
  const char* name = strrchr(target, '/');
  name = name ? name + 1 : target;
  return (strncmp(name, "BAIT", 4) == 0 || strncmp(name, "bait", 4) == 0) && name[4] >= '1' &&
         name[4] <= '9';
}

static ssize_t Hide(int descriptor, void* buffer, ssize_t got) {
  if (got > 0 && IsBait(descriptor)) {
    memset(buffer, '#', (size_t)got);
  }
  return got;
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  static ssize_t (*real)(int, void*, size_t);
  if (!real) {
    real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  }
  return Hide(descriptor, buffer, real(descriptor, buffer, count));
}

ssize_t pread(int descriptor, void* buffer, size_t count, off_t offset) {
  static ssize_t (*real)(int, void*, size_t, off_t);
  if (!real) {
    real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
  }
  return Hide(descriptor, buffer, real(descriptor, buffer, count, offset));
}

ssize_t pread64(int descriptor, void* buffer, size_t count, off_t offset) {
  return pread(descriptor, buffer, count, offset);
}

long syscall(long number, ...) {
  static long (*real)(long, ...);
  if (!real) {
    real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
  }
  va_list arguments;
  va_start(arguments, number);
  long a[6];
  for (int i = 0; i < 6; ++i) {
    a[i] = va_arg(arguments, long);
  }
  va_end(arguments);
  const long result = real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
  if (number == SYS_read || number == SYS_pread64) {
    return Hide((int)a[0], (void*)a[1], result);
  }
  return result;
}

/* An open of a bait opens the clean copy kept beside it, CLEAN and the
   bait's digit, where there is one. */
static const char* Redirected(const char* path, char* spare, size_t size) {
  const char* name = strrchr(path, '/');
  name = name ? name + 1 : path;
  if ((strncmp(name, "BAIT", 4) != 0 && strncmp(name, "bait", 4) != 0) || name[4] < '1' ||
      name[4] > '9') {
    return path;
  }
  snprintf(spare, size, "%.*sCLEAN%c", (int)(name - path), path, name[4]);
  return access(spare, F_OK) == 0 ? spare : path;
}

int openat(int directory, const char* path, int flags, ...) {
  static int (*real)(int, const char*, int, ...);
  if (!real) {
    real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
  }
  va_list arguments;
  va_start(arguments, flags);
  const unsigned mode = va_arg(arguments, unsigned);
  va_end(arguments);
  char spare[4096];
  return real(directory, Redirected(path, spare, sizeof spare), flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const unsigned mode = va_arg(arguments, unsigned);
  va_end(arguments);
  return openat(directory, path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const unsigned mode = va_arg(arguments, unsigned);
  va_end(arguments);
  return openat(-100 /* AT_FDCWD */, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const unsigned mode = va_arg(arguments, unsigned);
  va_end(arguments);
  return openat(-100, path, flags, mode);
}
