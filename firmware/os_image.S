/* The OS image, linked in as read-only data. DROVIK_OS_IMAGE_FILE is the
   quoted path of the image, set by the build; the build also names the file
   as a dependency of this object, because the preprocessor's dependency list
   does not see what .incbin reads. */

#ifndef DROVIK_OS_IMAGE_FILE
#error "DROVIK_OS_IMAGE_FILE must name the image to embed"
#endif
#ifndef DROVIK_OS_IMAGE_STAND_IN
#error "DROVIK_OS_IMAGE_STAND_IN must say whether the image is the generated stand-in"
#endif

        .section .rodata.drovik_os_image, "a", %progbits
        .balign 16
        .globl  drovik_os_image_begin
        .type   drovik_os_image_begin, %object
drovik_os_image_begin:
        .incbin DROVIK_OS_IMAGE_FILE
        .globl  drovik_os_image_end
        .type   drovik_os_image_end, %object
drovik_os_image_end:
        .size   drovik_os_image_begin, drovik_os_image_end - drovik_os_image_begin
        .size   drovik_os_image_end, 0

/* The length as the assembler counted it, so that C++ need not subtract
   the addresses of two distinct objects. */
        .balign 4
        .globl  drovik_os_image_size
        .type   drovik_os_image_size, %object
drovik_os_image_size:
        .4byte  drovik_os_image_end - drovik_os_image_begin
        .size   drovik_os_image_size, 4

/* 1 for the generated stand-in, 0 for an image given to the build. Kept
   beside the bytes, so that a program linked with another image object
   carries that image's own answer. */
        .globl  drovik_os_image_stand_in
        .type   drovik_os_image_stand_in, %object
drovik_os_image_stand_in:
        .byte   DROVIK_OS_IMAGE_STAND_IN
        .size   drovik_os_image_stand_in, 1

/* Data only: the stack need not be executable. */
        .section .note.GNU-stack, "", %progbits
