// Order of the library's load-time objects. The linker runs initialisers of a
// lower priority first and destroys in the reverse order; every static object
// of the library with a dynamic initialiser carries one of these, so that none
// depends on the order in which the object files were linked. A load function
// is declared only where it is defined: GCC takes the priority from a
// function's first declaration and drops one given only at its definition.
#ifndef PARVENIX_PLATFORM_LOAD_ORDER_H
#define PARVENIX_PLATFORM_LOAD_ORDER_H

// The codec service's three named semaphores come first.
#define PX_LOAD_ORDER_CODEC_SERVICE 1000
// The foundation library's static objects (log files, error reporter, semaphores).
#define PX_LOAD_ORDER_FOUNDATION 1100
// The H.264 module's object that starts the colour conversion library.
#define PX_LOAD_ORDER_H264_MODULE 1200
// The fast copy's kernel choice: the last of the library's initialisers.
#define PX_LOAD_ORDER_FAST_COPY 1300

#define PX_LOAD_OBJECT(order) __attribute__((init_priority(order)))
#define PX_LOAD_FUNCTION(order) __attribute__((constructor(order)))

#endif
