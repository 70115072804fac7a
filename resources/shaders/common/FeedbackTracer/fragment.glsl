#version 120
// A feedback value's history drawn from its points: a line of the given
// thickness with a glow, optionally filled towards the base line, brighter
// to the right, and pulsing with time.
uniform float segments[128];
uniform int nb_segments;
uniform float width;
uniform float total_width;
uniform float offset_x;
uniform float height;
uniform int iter;
uniform float time;
uniform float thickness;
uniform float glow_size;
uniform int white_right;
uniform int curve_gradient_opacity;
uniform int fill_with_alpha;
uniform int fill_gradient_opacity;
uniform int pulse;
uniform int bipolar;
uniform vec4 color;

float SegmentDistance(vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    return length(p - (a + t * ab));
}

void main()
{
    vec2 p = vec2(offset_x + gl_TexCoord[0].x * width, gl_TexCoord[0].y * height);
    float d = 1e6;
    float curveY = 0.0;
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
    float glow = glow_size > 0.0 ? 0.6 * exp(-2.0 * max(d - halfWidth, 0.0) / glow_size) : 0.0;
    float right = clamp(p.x / max(total_width, 1.0), 0.0, 1.0);
    float lineAlpha = curve_gradient_opacity == 1 ? mix(0.2, 1.0, right) : 1.0;
    float alpha = max(line * lineAlpha, glow * lineAlpha);
    if (fill_with_alpha == 1)
    {
        float base = bipolar == 1 ? 0.5 * height : 0.0;
        bool inside = (p.y <= curveY && p.y >= base) || (p.y >= curveY && p.y <= base);
        float fill = inside ? 0.25 : 0.0;
        if (fill_gradient_opacity == 1)
            fill *= right;
        alpha = max(alpha, fill);
    }
    if (pulse == 1)
        alpha *= 0.75 + 0.25 * sin(6.2831853 * time);
    vec3 rgb = color.rgb;
    if (white_right == 1)
        rgb = mix(rgb, vec3(1.0), 0.5 * line * right);
    gl_FragColor = vec4(rgb, color.a * alpha);
}
