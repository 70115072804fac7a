#version 120
// A function's curve from its points: a line of the given thickness with a
// glow, the area under it filled towards the base line, and the playing
// position in the feedback colour: a band behind it that lights the line and
// the fill (0 smooth, 1 hard), or a bar across the whole height under the
// line (2).
uniform float segments[128];
uniform int nb_segments;
uniform float width;
uniform float total_width;
uniform float offset_x;
uniform float height;
uniform int iter;
uniform float time;
uniform int looped;
uniform float thickness;
uniform float glow_size;
uniform int fill_under_curve;
uniform int alpha_fill;
uniform int bipolar;
uniform vec4 color;
uniform int curve_feedback;
uniform int fill_feedback;
uniform float feedback_width;
uniform float feedback_x0;
uniform float feedback_x1;
uniform vec4 feedback_color;
uniform int feedback_type;
uniform int stereo;
uniform float margin_bottom;

float SegmentDistance(vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    return length(p - (a + t * ab));
}

// How much the playing position at x covers column px: a band that
// brightens up to x (smooth), the same band at full strength (hard), or a
// bar centred on x. A looped curve carries them round the period.
float Feedback(float px, float x)
{
    float w = max(feedback_width, 1.0);
    if (feedback_type == 2)
    {
        float away = abs(px - x);
        if (looped == 1)
            away = min(away, abs(total_width - away));
        return away <= 0.5 * w ? 1.0 : 0.0;
    }
    float behind = x - px;
    if (looped == 1 && behind < 0.0)
        behind += total_width;
    if (behind < 0.0 || behind > w)
        return 0.0;
    return feedback_type == 1 ? 1.0 : 1.0 - behind / w;
}

void main()
{
    vec2 p = vec2(offset_x + gl_TexCoord[0].x * width, gl_TexCoord[0].y * height);
    float d = 1e6;
    float curveY = -1.0;
    for (int i = 0; i + 1 < 64; ++i)
    {
        if (i + 1 >= nb_segments)
            break;
        vec2 a = vec2(segments[2 * i], segments[2 * i + 1]);
        vec2 b = vec2(segments[2 * i + 2], segments[2 * i + 3]);
        d = min(d, SegmentDistance(p, a, b));
        if (p.x >= a.x && p.x <= b.x && b.x > a.x)
            curveY = mix(a.y, b.y, (p.x - a.x) / (b.x - a.x));
    }
    float halfWidth = 0.5 * thickness;
    float line = clamp(halfWidth + 0.5 - d, 0.0, 1.0);
    float glow = glow_size > 0.0 ? 0.5 * exp(-2.0 * max(d - halfWidth, 0.0) / glow_size) : 0.0;

    float fill = 0.0;
    if (fill_under_curve == 1 && curveY >= 0.0)
    {
        float base = bipolar == 1 ? 0.5 * height : margin_bottom;
        float low = min(base, curveY);
        float high = max(base, curveY);
        if (p.y >= low && p.y <= high)
        {
            fill = 0.25;
            // Fading towards the base line.
            if (alpha_fill == 1 && high > low)
                fill *= 0.35 + 0.65 * abs(p.y - base) / (high - low);
        }
    }

    float lit = 0.0;
    if (curve_feedback == 1)
    {
        lit = Feedback(p.x, feedback_x0);
        if (stereo == 1)
            lit = max(lit, Feedback(p.x, feedback_x1));
    }
    float bar = feedback_type == 2 ? lit : 0.0;
    float scan = feedback_type == 2 ? 0.0 : lit;
    float fillScan = fill_feedback == 1 && fill > 0.0 ? scan : 0.0;

    vec3 rgb = color.rgb;
    if (fillScan > 0.0 && line < 0.5)
    {
        rgb = mix(color.rgb, feedback_color.rgb, 0.6 * fillScan);
        fill = max(fill, 0.45 * fillScan);
    }
    else if (scan > 0.0)
        rgb = mix(color.rgb, feedback_color.rgb, 0.5 * scan * line);
    float alpha = color.a * max(max(line, glow), fill);

    // The bar lies under the line, its glow and the fill.
    float barAlpha = bar * feedback_color.a * (1.0 - alpha);
    float total = alpha + barAlpha;
    if (total <= 0.0)
        discard;
    gl_FragColor = vec4((rgb * alpha + feedback_color.rgb * barAlpha) / total, total);
}
