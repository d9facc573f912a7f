#!/usr/bin/env bash
# Draws the login dialog's background (LoginBG.bmp, 609 x 278, the dialog's client area) and
# the images of its two bitmap buttons (login 78 x 26, quit 16 x 16) with ImageMagick.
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

# Banner: a deep blue to teal sweep with soft rings and light trails.
convert -size 609x278 xc: \
    -sparse-color Bilinear '0,0 #0a2463  608,0 #0d6e9a  0,277 #0b3c7a  608,277 #11a0a8' \
    "$work/base.png"
convert -size 609x278 xc:none \
    -fill 'rgba(255,255,255,0.07)' -draw 'circle 520,40 520,170' \
    -fill 'rgba(255,255,255,0.05)' -draw 'circle 600,150 600,250' \
    -fill 'rgba(255,255,255,0.04)' -draw 'circle 380,-60 380,90' \
    -fill none -stroke 'rgba(150,235,240,0.35)' -strokewidth 1.5 \
    -draw 'bezier 0,150 160,100 330,190 609,95' \
    -stroke 'rgba(150,235,240,0.20)' -strokewidth 1 \
    -draw 'bezier 0,165 180,120 350,205 609,115' \
    -stroke 'rgba(255,255,255,0.12)' \
    -draw 'bezier 0,132 200,80 300,170 609,70' \
    "$work/decor.png"

# Product mark: an open ring with a dot, then the name and the portal's line.
convert -size 609x278 xc:none \
    -fill none -stroke '#7fe3ea' -strokewidth 5 -draw 'arc 30,46 80,96 40,320' \
    -stroke none -fill white -draw 'circle 55,71 55,78' \
    -font "$latin" -pointsize 40 -fill white -annotate +94+86 'Corvantis' \
    -font "$cjk" -pointsize 14 -fill '#cdebf3' -annotate +96+114 '订阅信息服务门户  ·  信息服务中心' \
    -font "$latin" -pointsize 10 -fill 'rgba(205,235,243,0.75)' \
    -annotate +96+134 'SUBSCRIPTION INFORMATION PORTAL' \
    "$work/mark.png"

# Form panel under the banner: the fields, their labels, the remember box and the links.
convert -size 609x96 gradient:'#f7fafc-#e4ecf2' "$work/panel.png"
convert -size 609x278 xc:none \
    -fill 'rgba(0,20,50,0.25)' -draw 'rectangle 0,180 608,183' \
    "$work/panel.png" -geometry +0+182 -composite \
    -fill '#14a3b0' -draw 'rectangle 0,182 608,183' \
    -fill '#d3dde6' -draw 'rectangle 16,237 592,237' \
    -font "$cjk" -pointsize 13 -fill '#2e4458' \
    -annotate +23+219 '账号' -annotate +218+219 '密码' \
    -pointsize 12 -fill '#4a6073' -annotate +428+218 '记住密码' \
    "$work/form.png"

convert "$work/base.png" "$work/decor.png" -composite "$work/mark.png" -composite \
    "$work/form.png" -composite "$work/bg.png"
bmp "$work/bg.png" LoginBG.bmp

# Login button (control 1 at 518,200): normal and pressed.
login_button() { # top bottom border text-offset output
    convert "$work/bg.png" -crop 78x26+518+200 +repage \
        \( -size 78x26 gradient:"$1-$2" \
           \( -size 78x26 xc:black -fill white -draw 'roundrectangle 0,0 77,25 4,4' \) \
           -alpha off -compose CopyOpacity -composite \) \
        -compose Over -composite \
        -fill none -stroke "$3" -strokewidth 1 -draw 'roundrectangle 0.5,0.5 77.5,25.5 4,4' \
        -stroke none -fill white -font "$cjk" -pointsize 14 \
        -gravity center -annotate "+0+$4" '登 录' "$work/$5.png"
    bmp "$work/$5.png" "$5.bmp"
}
login_button '#22b8c6' '#0b7aa2' '#0a6486' 0 LoginNormal
login_button '#0b6f91' '#0a5577' '#084963' 1 LoginPressed

# Quit button (control 1020 at 579,10): a light cross; pressed, on a red tile.
quit_button() { # tile cross output
    convert "$work/bg.png" -crop 16x16+579+10 +repage \
        -fill "$1" -stroke none -draw 'roundrectangle 0,0 14,15 3,3' \
        -stroke "$2" -strokewidth 1.6 -draw 'line 4,4.5 10.5,11' -draw 'line 10.5,4.5 4,11' \
        "$work/$3.png"
    bmp "$work/$3.png" "$3.bmp"
}
quit_button 'rgba(255,255,255,0.10)' 'rgba(255,255,255,0.9)' QuitNormal
quit_button '#d9434b' white QuitPressed
