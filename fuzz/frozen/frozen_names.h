/* SPDX-License-Identifier: MIT */
/* Forced into every source of the frozen engine (fuzz/frozen/): each name it
 * defines gets the prefix frozen_, so the copy links into one binary beside
 * the library it is compared with. */
#ifndef FROZEN_NAMES_H
#define FROZEN_NAMES_H

/* Tables. */
#define g_colors frozen_g_colors
/* The tables are declared extern in zo_format.h, so they have external linkage although const, and
   an unprefixed one would clash with a table of the same name in the library. */
#define g_convs frozen_g_convs
#define g_fmt_modifiers frozen_g_fmt_modifiers
#define g_fmt_rewrites frozen_g_fmt_rewrites

/* Functions, those of the private header's inline ones included. */
#define zo_asprintf frozen_zo_asprintf
/* These functions have C linkage, which ignores namespaces and parameter types, so a namespace
   around the copy would not keep two zo_atoi apart; the name itself has to differ. */
#define zo_atoi frozen_zo_atoi
#define zo_bzero frozen_zo_bzero
#define zo_char_conversion frozen_zo_char_conversion
#define zo_dprintf frozen_zo_dprintf
#define zo_fmt_build frozen_zo_fmt_build
#define zo_fmt_clear frozen_zo_fmt_clear
#define zo_fmt_color_code frozen_zo_fmt_color_code
#define zo_fmt_convert frozen_zo_fmt_convert
/* Definition, declaration and calls must all see the macro. A source built without this header
   would ask for plain zo_fmt_digits and could bind to the library's function instead of the
   copy's. */
#define zo_fmt_digits frozen_zo_fmt_digits
/* Macros do not reach into string literals, so the warning texts keep their exact bytes for the
   comparison; only the function names change. */
#define zo_fmt_error_conv frozen_zo_fmt_error_conv
#define zo_fmt_error_flag_conv frozen_zo_fmt_error_flag_conv
#define zo_fmt_error_flag_flag frozen_zo_fmt_error_flag_flag
#define zo_fmt_error_mod_conv frozen_zo_fmt_error_mod_conv
#define zo_fmt_init frozen_zo_fmt_init
#define zo_fmt_min_len frozen_zo_fmt_min_len
#define zo_fmt_pad frozen_zo_fmt_pad
#define zo_fmt_parse_into frozen_zo_fmt_parse_into
#define zo_fmt_print frozen_zo_fmt_print
#define zo_fmt_rewrite frozen_zo_fmt_rewrite
#define zo_fmt_room frozen_zo_fmt_room
#define zo_fmt_row frozen_zo_fmt_row
#define zo_fmt_signed_digits frozen_zo_fmt_signed_digits
#define zo_fmt_simplify frozen_zo_fmt_simplify
#define zo_fmt_text_finish frozen_zo_fmt_text_finish
#define zo_fmt_text_grow frozen_zo_fmt_text_grow
#define zo_fmt_text_init frozen_zo_fmt_text_init
#define zo_fmt_text_release frozen_zo_fmt_text_release
#define zo_fmt_validate_conv frozen_zo_fmt_validate_conv
#define zo_fmt_validate_flags frozen_zo_fmt_validate_flags
#define zo_fmt_validate_mod frozen_zo_fmt_validate_mod
#define zo_fmtcalc frozen_zo_fmtcalc
#define zo_isdigit frozen_zo_isdigit
#define zo_lllen_base frozen_zo_lllen_base
#define zo_lltoa_base frozen_zo_lltoa_base
#define zo_malloc frozen_zo_malloc
#define zo_memalloc frozen_zo_memalloc
/* The preprocessor matches whole identifiers: plain memcpy, as used in zo_format.h, still means
   the C library's. */
#define zo_memcpy frozen_zo_memcpy
#define zo_memdel frozen_zo_memdel
#define zo_pad_left frozen_zo_pad_left
#define zo_pad_right frozen_zo_pad_right
#define zo_pad_sharp_o frozen_zo_pad_sharp_o
#define zo_pad_sharp_xb frozen_zo_pad_sharp_xb
#define zo_printf frozen_zo_printf
#define zo_printf_color frozen_zo_printf_color
#define zo_printf_parse frozen_zo_printf_parse
#define zo_putchar frozen_zo_putchar
/* Needs its own line, as the entry for zo_putchar does not touch the longer name. */
#define zo_putchar_fd frozen_zo_putchar_fd
#define zo_putendl frozen_zo_putendl
#define zo_putendl_fd frozen_zo_putendl_fd
#define zo_putnbr frozen_zo_putnbr
#define zo_putnbr_fd frozen_zo_putnbr_fd
#define zo_putnbr_hex frozen_zo_putnbr_hex
#define zo_putnbr_hex_fd frozen_zo_putnbr_hex_fd
/* Its helper zo_putnbr_unsigned is static in output.cpp and needs no entry; a function with
   external linkage does. */
#define zo_putnbr_loop frozen_zo_putnbr_loop
#define zo_putstr frozen_zo_putstr
#define zo_putstr_fd frozen_zo_putstr_fd
#define zo_realloc frozen_zo_realloc
#define zo_signed_conversion frozen_zo_signed_conversion
#define zo_str_conversion frozen_zo_str_conversion
#define zo_strcat frozen_zo_strcat
#define zo_strcatf frozen_zo_strcatf
#define zo_strchr frozen_zo_strchr
#define zo_strcmp frozen_zo_strcmp
#define zo_strcpy frozen_zo_strcpy
#define zo_strdel frozen_zo_strdel
#define zo_strdup frozen_zo_strdup
#define zo_strequ frozen_zo_strequ
#define zo_strjoin frozen_zo_strjoin
#define zo_strlen frozen_zo_strlen
#define zo_strncat frozen_zo_strncat
#define zo_strncmp frozen_zo_strncmp
#define zo_strnew frozen_zo_strnew
#define zo_strrev frozen_zo_strrev
#define zo_transform frozen_zo_transform
#define zo_uitoa_base frozen_zo_uitoa_base
#define zo_ulltoa_base frozen_zo_ulltoa_base
#define zo_unsigned_conversion frozen_zo_unsigned_conversion
#define zo_usage frozen_zo_usage
/* fuzz_diff.cpp calls this one and zo_vdprintf by their prefixed names, so a change of prefix must
   be made there too. zo_vprintf and zo_vsnprintf have no entry, since the frozen zo.h declares
   neither; they are checked against these two. */
#define zo_vasprintf frozen_zo_vasprintf
#define zo_vdprintf frozen_zo_vdprintf
/* From here on the functions are static inline in zo_format.h, so their linkage is already
   internal and the prefix is not what keeps the link working. */
#define zo_fmt_text_room frozen_zo_fmt_text_room
#define zo_fmt_text_commit frozen_zo_fmt_text_commit
#define zo_fmt_text_append frozen_zo_fmt_text_append
#define zo_fmt_has_flag frozen_zo_fmt_has_flag
#define zo_fmt_short_len frozen_zo_fmt_short_len
#define zo_fmt_has_precision frozen_zo_fmt_has_precision

/* Record types: two definitions of one name would break the one-definition
 * rule even where no symbol clashes. */
#define s_color frozen_s_color
#define s_conv frozen_s_conv
/* Tag and typedef are separate identifiers, so each record takes two entries: with t_fmt below,
   "typedef struct s_fmt t_fmt" becomes "typedef struct frozen_s_fmt frozen_t_fmt". Renaming the
   typedef alone would leave the tag shared. */
#define s_fmt frozen_s_fmt
#define s_modifier frozen_s_modifier
#define s_piece frozen_s_piece
#define s_piece_row frozen_s_piece_row
#define s_radixes frozen_s_radixes
#define s_rewrite frozen_s_rewrite
#define s_row_index frozen_s_row_index
#define s_stops frozen_s_stops
#define s_text frozen_s_text
#define t_color frozen_t_color
#define t_conv frozen_t_conv
#define t_fmt frozen_t_fmt
#define t_modifier frozen_t_modifier
#define t_piece frozen_t_piece
/* A function pointer type, not a record: it has no s_ partner to rename. */
#define t_piece_fn frozen_t_piece_fn
#define t_piece_row frozen_t_piece_row
#define t_radixes frozen_t_radixes
#define t_rewrite frozen_t_rewrite
#define t_row_index frozen_t_row_index
#define t_stops frozen_t_stops
#define t_text frozen_t_text

#endif
