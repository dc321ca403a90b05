/* The OS image, linked in as read-only data. DROVIK_OS_IMAGE_FILE is the
   quoted path of the image, set by the build; the build also names the file
   as a dependency of this object, because the preprocessor's dependency list
   does not see what .incbin reads. */

#ifndef DROVIK_OS_IMAGE_FILE
#error "DROVIK_OS_IMAGE_FILE must name the image to embed"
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

/* Data only: the stack need not be executable. */
        .section .note.GNU-stack, "", %progbits
