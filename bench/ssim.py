#!/usr/bin/python3
# Structural similarity of two frames of the flight, as bench/compare.sh
# reports it: the mean SSIM over the colour channels (scikit-image, from
# Debian's python3-skimage; run it with the system's /usr/bin/python3).
#
#   ssim.py BASE.png HEAD.png     prints the SSIM, 1.0 for the same picture
#   ssim.py --check               exits with 0 when pictures can be scored
import sys

try:
    from skimage.io import imread
    from skimage.metrics import structural_similarity
except ImportError as error:
    sys.exit(f"ssim: scikit-image is missing ({error}): install python3-skimage")


def rgb(path):
    image = imread(path)
    return image[:, :, :3] if image.ndim == 3 else image


def main(argv):
    if argv[1:] == ["--check"]:
        return
    if len(argv) != 3:
        sys.exit("usage: ssim.py BASE.png HEAD.png")
    base, head = rgb(argv[1]), rgb(argv[2])
    if base.shape != head.shape:
        sys.exit(f"ssim: {argv[1]} is {base.shape}, {argv[2]} is {head.shape}")
    colour = {"channel_axis": 2} if base.ndim == 3 else {}
    print(f"{structural_similarity(base, head, data_range=255, **colour):.4f}")


if __name__ == "__main__":
    main(sys.argv)
