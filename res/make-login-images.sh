#!/usr/bin/env bash
# Draws the login dialog's background (LoginBG.bmp, 609 x 278, the dialog's client area) and
# the images of its two bitmap buttons (login 78 x 26, quit 16 x 16) with ImageMagick, each once
# more at twice the size (LoginBG@2x.bmp, ...) for screens scaled by more than 1: the same
# drawing, every shape and text drawn at that size rather than the small image enlarged.
# The results are committed; run this again only to change the artwork:
#   res/make-login-images.sh
# All files are 24-bit Windows bitmaps. The button images are drawn over the part of the
# background they cover, so that their rounded corners blend in.
set -euo pipefail
cd "$(dirname "$0")"

latin=URW-Gothic-Demi
cjk=WenQuanYi-Zen-Hei
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bmp() { convert "$1" -alpha off -type TrueColor "BMP3:$2"; }

# draw SCALE SUFFIX: every image at SCALE times its size, named with SUFFIX before ".bmp".
draw() {
    local S=$1 suffix=$2
    local A="affine $S,0,0,$S,0,0"
    # Banner: a deep blue to teal sweep with soft rings and light trails.
    convert -size $((609 * S))x$((278 * S)) xc: \
        -sparse-color Bilinear "0,0 #0a2463  $((609 * S - 1)),0 #0d6e9a  0,$((278 * S - 1)) #0b3c7a  $((609 * S - 1)),$((278 * S - 1)) #11a0a8" \
        "$work/base.png"
    convert -size $((609 * S))x$((278 * S)) xc:none \
        -fill 'rgba(255,255,255,0.07)' -draw "$A circle 520,40 520,170" \
        -fill 'rgba(255,255,255,0.05)' -draw "$A circle 600,150 600,250" \
        -fill 'rgba(255,255,255,0.04)' -draw "$A circle 380,-60 380,90" \
        -fill none -stroke 'rgba(150,235,240,0.35)' -strokewidth 1.5 \
        -draw "$A bezier 0,150 160,100 330,190 609,95" \
        -stroke 'rgba(150,235,240,0.20)' -strokewidth 1 \
        -draw "$A bezier 0,165 180,120 350,205 609,115" \
        -stroke 'rgba(255,255,255,0.12)' \
        -draw "$A bezier 0,132 200,80 300,170 609,70" \
        "$work/decor.png"

    # Product mark: an open ring with a dot, then the name and the portal's line.
    convert -size $((609 * S))x$((278 * S)) xc:none \
        -fill none -stroke '#7fe3ea' -strokewidth 5 -draw "$A arc 30,46 80,96 40,320" \
        -stroke none -fill white -draw "$A circle 55,71 55,78" \
        -font "$latin" -pointsize $((40 * S)) -fill white -annotate +$((94 * S))+$((86 * S)) 'Corvantis' \
        -font "$cjk" -pointsize $((14 * S)) -fill '#cdebf3' -annotate +$((96 * S))+$((114 * S)) '订阅信息服务门户  ·  信息服务中心' \
        -font "$latin" -pointsize $((10 * S)) -fill 'rgba(205,235,243,0.75)' \
        -annotate +$((96 * S))+$((134 * S)) 'SUBSCRIPTION INFORMATION PORTAL' \
        "$work/mark.png"

    # Form panel under the banner: the fields, their labels, the remember box and the links.
    convert -size $((609 * S))x$((96 * S)) gradient:'#f7fafc-#e4ecf2' "$work/panel.png"
    convert -size $((609 * S))x$((278 * S)) xc:none \
        -fill 'rgba(0,20,50,0.25)' -draw "$A rectangle 0,180 608,183" \
        "$work/panel.png" -geometry +$((0 * S))+$((182 * S)) -composite \
        -fill '#14a3b0' -draw "$A rectangle 0,182 608,183" \
        -fill '#d3dde6' -draw "$A rectangle 16,237 592,237" \
        -font "$cjk" -pointsize $((13 * S)) -fill '#2e4458' \
        -annotate +$((23 * S))+$((219 * S)) '账号' -annotate +$((218 * S))+$((219 * S)) '密码' \
        -pointsize $((12 * S)) -fill '#4a6073' -annotate +$((428 * S))+$((218 * S)) '记住密码' \
        "$work/form.png"

    convert "$work/base.png" "$work/decor.png" -composite "$work/mark.png" -composite \
        "$work/form.png" -composite "$work/bg.png"
    bmp "$work/bg.png" "LoginBG$suffix.bmp"

    # Login button (control 1 at 518,200): normal and pressed.
    login_button() { # top bottom border text-offset output
        convert "$work/bg.png" -crop $((78 * S))x$((26 * S))+$((518 * S))+$((200 * S)) +repage \
            \( -size $((78 * S))x$((26 * S)) gradient:"$1-$2" \
               \( -size $((78 * S))x$((26 * S)) xc:black -fill white -draw "$A roundrectangle 0,0 77,25 4,4" \) \
               -alpha off -compose CopyOpacity -composite \) \
            -compose Over -composite \
            -fill none -stroke "$3" -strokewidth 1 -draw "$A roundrectangle 0.5,0.5 77.5,25.5 4,4" \
            -stroke none -fill white -font "$cjk" -pointsize $((14 * S)) \
            -gravity center -annotate "+0+$(($4 * S))" '登 录' "$work/$5.png"
        bmp "$work/$5.png" "$5$suffix.bmp"
    }
    login_button '#22b8c6' '#0b7aa2' '#0a6486' 0 LoginNormal
    login_button '#0b6f91' '#0a5577' '#084963' 1 LoginPressed

    # Quit button (control 1020 at 579,10): a light cross; pressed, on a red tile.
    quit_button() { # tile cross output
        convert "$work/bg.png" -crop $((16 * S))x$((16 * S))+$((579 * S))+$((10 * S)) +repage \
            -fill "$1" -stroke none -draw "$A roundrectangle 0,0 14,15 3,3" \
            -stroke "$2" -strokewidth 1.6 -draw "$A line 4,4.5 10.5,11" -draw "$A line 10.5,4.5 4,11" \
            "$work/$3.png"
        bmp "$work/$3.png" "$3$suffix.bmp"
    }
    quit_button 'rgba(255,255,255,0.10)' 'rgba(255,255,255,0.9)' QuitNormal
    quit_button '#d9434b' white QuitPressed
}
draw 1 ''
draw 2 '@2x'
