/*
 * Encodes interleaved floats to Ogg Vorbis in a single pass. ogg_write sets up the encoder and the
 * output file, then encode feeds the samples through analysis in chunks and gathers the resulting
 * packets into pages, which write_page appends to the file. A failed write clears `ok`, which ends
 * the encoding loops but still lets the cleanup run.
 */
#include <stdio.h>

#include <vorbis/vorbisenc.h>

#include "ogg_write.h"

// Frames handed to the encoder per analysis call.
static const long CHUNK = 4096;

static int write_page(FILE *fp, const ogg_page *page)
{
    return fwrite(page->header, 1, page->header_len, fp) == (size_t) page->header_len &&
           fwrite(page->body,   1, page->body_len,   fp) == (size_t) page->body_len;
}

static int encode(FILE *fp, const float *samples, long frames, int channels,
                  vorbis_info *vi, int serial)
{
    vorbis_comment   vc;
    vorbis_dsp_state vd;
    vorbis_block     vb;
    ogg_stream_state os;
    ogg_packet       head, comm, code, op;
    ogg_page         og;
    int ok = 1;

    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, serial);

    vorbis_analysis_headerout(&vd, &vc, &head, &comm, &code);
    ogg_stream_packetin(&os, &head);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);

    // The headers end on a page of their own, as decoders expect.
    while (ok && ogg_stream_flush(&os, &og))
        ok = write_page(fp, &og);

    long done = 0;
    int  eos  = 0;

    while (ok && !eos)
    {
        // Reaches 0 once all frames are in: 5000 frames give passes of 4096, 904 and 0, and the
        // last one signals the end of the stream.
        long n = frames - done < CHUNK ? frames - done : CHUNK;

        if (n > 0)
        {
            // The encoder takes one array per channel: in stereo, frame 5 of the first chunk comes
            // from samples[10] and samples[11].
            float **buf = vorbis_analysis_buffer(&vd, (int) n);
            for (long i = 0; i < n; i++)
                for (int c = 0; c < channels; c++)
                    buf[c][i] = samples[(done + i) * channels + c];
            vorbis_analysis_wrote(&vd, (int) n);
            done += n;
        }
        else
            vorbis_analysis_wrote(&vd, 0);

        // A chunk may yield no block or several, since analysis holds samples back for its
        // overlapping windows.
        while (ok && vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, NULL);
            vorbis_bitrate_addblock(&vb);

            while (ok && vorbis_bitrate_flushpacket(&vd, &op))
            {
                ogg_stream_packetin(&os, &op);
                while (ok && !eos && ogg_stream_pageout(&os, &og))
                {
                    ok  = write_page(fp, &og);
                    eos = ogg_page_eos(&og);
                }
            }
        }

        // Once the end is signalled everything left goes out now.
        if (n == 0)
        {
            while (ok && ogg_stream_flush(&os, &og))
                ok = write_page(fp, &og);
            eos = 1;
        }
    }

    // The encoder state goes before the vorbis_info it refers to, which the caller clears last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    return ok;
}

int ogg_write(const char *path, const float *samples, long frames, int channels,
              float quality, int serial)
{
    vorbis_info vi;
    FILE *fp;
    int ok = 0;

    if (frames < 0 || channels < 1 || channels > 2)
        return 0;

    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, 44100, quality) == 0)
    {
        if ((fp = fopen(path, "wb")))
        {
            ok = encode(fp, samples, frames, channels, &vi, serial);
            // fclose comes first in the expression so that it runs even after a failed encode;
            // buffered data may also fail to reach the disk only here.
            ok = (fclose(fp) == 0) && ok;
            if (!ok)
                remove(path);
        }
    }
    vorbis_info_clear(&vi);
    return ok;
}
