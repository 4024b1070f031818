/*
 * Feeds libjpeg from an fs_file through one buffer that is refilled whenever the decoder runs dry.
 * fs_jpg_src installs the callbacks and must run before the header is read; libjpeg then calls
 * them itself. They get back from cinfo->src to the whole record by a cast, which works only while
 * pub is its first member.
 */
#include "core/fs_jpg.h"

#include <jerror.h>

#define BUFFER_SIZE 4096

struct fs_jpg_source
{
    jpeg_source_mgr pub;            // libjpeg's view: next byte, bytes left, callbacks
    fs_file         file;
    JOCTET         *buffer;         // BUFFER_SIZE bytes from the permanent pool
    int             start_of_file;  // 1 until the first refill delivered data
};

static void init_source(j_decompress_ptr cinfo)
{
    ((fs_jpg_source *) cinfo->src)->start_of_file = 1;
}

static boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    fs_jpg_source *src = (fs_jpg_source *) cinfo->src;
    int n = fs_read(src->buffer, 1, BUFFER_SIZE, src->file);

    if (n <= 0)
    {
        if (src->start_of_file)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);

        // A cut file decodes to its end: pretend the image ends here.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = (JOCTET) 0xFF;
        src->buffer[1] = (JOCTET) JPEG_EOI;
        n = 2;
    }

    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = (size_t) n;
    src->start_of_file = 0;
    return TRUE;
}

static void skip_input_data(j_decompress_ptr cinfo, long n)
{
    jpeg_source_mgr *src = cinfo->src;

    if (n <= 0)
        return;

    // Skips across refills: with n 5000 and 1000 bytes left, 4000 remain after the first pass, and
    // a full refill of 4096 leaves 96 unread. Past the end of the file each refill supplies the
    // two marker bytes, so the loop still finishes.
    while (n > (long) src->bytes_in_buffer)
    {
        n -= (long) src->bytes_in_buffer;
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += (size_t) n;
    src->bytes_in_buffer -= (size_t) n;
}

static void term_source(j_decompress_ptr)
{
}

void fs_jpg_src(j_decompress_ptr cinfo, fs_file fh)
{
    fs_jpg_source *src;

    // The permanent pool lasts as long as the decompressor, so a second call reuses the record and
    // buffer instead of allocating more.
    if (cinfo->src == NULL)
    {
        src = (fs_jpg_source *) (*cinfo->mem->alloc_small)(
            (j_common_ptr) cinfo, JPOOL_PERMANENT, sizeof (fs_jpg_source));
        src->buffer = (JOCTET *) (*cinfo->mem->alloc_small)(
            (j_common_ptr) cinfo, JPOOL_PERMANENT, BUFFER_SIZE * sizeof (JOCTET));
        cinfo->src = &src->pub;
    }
    src = (fs_jpg_source *) cinfo->src;

    src->pub.init_source       = init_source;
    src->pub.fill_input_buffer = fill_input_buffer;
    src->pub.skip_input_data   = skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source       = term_source;
    src->file = fh;
    // An empty buffer makes the first access refill from the new file and discards bytes left from
    // an earlier one.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = NULL;
}
