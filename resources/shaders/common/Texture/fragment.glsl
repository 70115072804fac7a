#version 120
// The texture holds premultiplied colours: they are output as they are.
uniform sampler2D texture0;

void main()
{
    gl_FragColor = texture2D(texture0, gl_TexCoord[0].st);
}
